import * as Dialog from "@radix-ui/react-dialog";
import { X } from "lucide-react";

import { ERROR_SHOWN_MS } from "./errorShown";

export function ErrorPopupContent({ message, onClose }: { message: string; onClose: () => void }) {
  return (
    <Dialog.Root open={message !== ""} onOpenChange={(open) => !open && onClose()}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-40 bg-black/40" />
        <Dialog.Content className="fixed left-1/2 top-1/2 z-50 w-96 -translate-x-1/2 -translate-y-1/2 overflow-hidden rounded-xl bg-white shadow-xl">
          <div className="p-6">
            <div className="flex items-start justify-between">
              <Dialog.Title className="text-lg font-semibold text-red-600">Error</Dialog.Title>
              <button type="button" aria-label="Close error popup" onClick={onClose} className="rounded p-1 hover:bg-gray-100">
                <X className="h-4 w-4" aria-hidden />
              </button>
            </div>
            <Dialog.Description className="mt-2 break-words text-sm text-gray-700">{message}</Dialog.Description>
            <div className="mt-4 flex justify-end">
              <button type="button" onClick={onClose} className="rounded-md border px-3 py-1.5 text-sm">
                Close
              </button>
            </div>
          </div>
          <div
            key={message}
            className="h-1 bg-red-500"
            style={{ animation: `velkorin-drain ${ERROR_SHOWN_MS}ms linear forwards` }}
          />
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
