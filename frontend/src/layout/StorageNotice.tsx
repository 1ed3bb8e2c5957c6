import { HardDrive } from "lucide-react";
import { useStorageNotice } from "./useStorageStatus";

/** The program's message while its store cannot keep what is tracked (full, or not opened), above the screen. */
export function StorageNotice({ className = "" }: { className?: string }) {
  const notice = useStorageNotice();
  if (notice === null) return null;
  return (
    <div
      role="alert"
      data-testid={notice.full ? "storage-full" : "store-unavailable"}
      className={`flex items-center gap-2 border-b border-red-300 bg-red-50 px-6 py-2 text-sm text-red-800 ${className}`}
    >
      <HardDrive className="h-4 w-4 shrink-0" aria-hidden />
      <span className="min-w-0 break-words">{notice.message}</span>
    </div>
  );
}
