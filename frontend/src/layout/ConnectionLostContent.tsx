import * as Dialog from "@radix-ui/react-dialog";

export function ConnectionLostContent({
  open,
  onOpenChange,
  onRetry,
  onCloseAutoFocus,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  onRetry: () => void;
  onCloseAutoFocus: (event: Event) => void;
}) {
  return (
    <Dialog.Root open={open} onOpenChange={onOpenChange}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-40 bg-black/40" />
        <Dialog.Content onCloseAutoFocus={onCloseAutoFocus} className="fixed left-1/2 top-1/2 z-50 w-96 -translate-x-1/2 -translate-y-1/2 rounded-xl bg-white p-6 shadow-xl">
          <Dialog.Title className="text-lg font-semibold">Connection Lost</Dialog.Title>
          <Dialog.Description className="mt-2 text-sm text-gray-600">
            Unable to connect to the internet. Some features may not work properly. Tracking goes on and syncs when the connection is back.
          </Dialog.Description>
          <div className="mt-4 flex justify-end gap-2">
            <button type="button" onClick={() => onOpenChange(false)} className="rounded-md border px-3 py-1.5 text-sm">
              Continue Offline
            </button>
            <button
              type="button"
              onClick={() => {
                onRetry();
                onOpenChange(false);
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
