import * as Dialog from "@radix-ui/react-dialog";
import { useEffect, useRef, useState } from "react";

/** Opens once per offline period, when a finished check finds the service unreachable. */
export function ConnectionLostDialog({ isOnline, isChecking, onRetry }: { isOnline: boolean; isChecking: boolean; onRetry: () => void }) {
  const [open, setOpen] = useState(false);
  const shownThisPeriod = useRef(false);

  useEffect(() => {
    if (isOnline) {
      shownThisPeriod.current = false;
    } else if (!isChecking && !shownThisPeriod.current) {
      shownThisPeriod.current = true;
      setOpen(true);
    }
  }, [isOnline, isChecking]);

  return (
    <Dialog.Root open={open} onOpenChange={setOpen}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-40 bg-black/40" />
        <Dialog.Content className="fixed left-1/2 top-1/2 z-50 w-96 -translate-x-1/2 -translate-y-1/2 rounded-xl bg-white p-6 shadow-xl">
          <Dialog.Title className="text-lg font-semibold">Connection Lost</Dialog.Title>
          <Dialog.Description className="mt-2 text-sm text-gray-600">
            Unable to connect to the internet. Some features may not work properly.
          </Dialog.Description>
          <div className="mt-4 flex justify-end gap-2">
            <button type="button" onClick={() => setOpen(false)} className="rounded-md border px-3 py-1.5 text-sm">
              Continue Offline
            </button>
            <button
              type="button"
              onClick={() => {
                onRetry();
                setOpen(false);
              }}
              className="rounded-md bg-[hsl(var(--primary))] px-3 py-1.5 text-sm text-white"
            >
              Retry Connection
            </button>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
