import { HardDrive } from "lucide-react";
import { useStorageFullMessage } from "./useStorageStatus";

/** The program's storage-full message, shown above every screen while its store has no room. */
export function StorageFullNotice() {
  const message = useStorageFullMessage();
  if (message === null) return null;
  return (
    <div role="alert" data-testid="storage-full" className="flex items-center gap-2 border-b border-red-300 bg-red-50 px-6 py-2 text-sm text-red-800">
      <HardDrive className="h-4 w-4 shrink-0" aria-hidden />
      <span>{message}</span>
    </div>
  );
}
