import { Modal } from "../ui/Modal";
import { ERROR_SHOWN_MS } from "./errorShown";

export function ErrorPopupContent({ message, onClose }: { message: string; onClose: () => void }) {
  return (
    <Modal
      open={message !== ""}
      onOpenChange={(open) => !open && onClose()}
      title="Error"
      titleClass="text-lg font-semibold text-red-600"
      description={message}
      closeLabel="Close error popup"
      width="max-w-sm"
      footer={
        <>
          <div className="mt-4 flex justify-end">
            <button type="button" onClick={onClose} className="rounded-md border px-3 py-1.5 text-sm">
              Close
            </button>
          </div>
          {/* Flush with the frame's lower edge, under its padding. */}
          <div key={message} className="-mx-6 -mb-6 mt-6 h-1 bg-red-500" style={{ animation: `velkorin-drain ${ERROR_SHOWN_MS}ms linear forwards` }} />
        </>
      }
    />
  );
}
