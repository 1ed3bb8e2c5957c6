import * as Dialog from "@radix-ui/react-dialog";
import { X } from "lucide-react";
import type { ReactNode } from "react";
import { useReturnFocus } from "./returnFocus";

/**
 * A dialog over a darkened backdrop with a title and a corner close cross.
 * Closed, it gives the focus back to the control that opened it, or to
 * `returnFocusTo()` when that control went away meanwhile. A `description`
 * is read out with the title when the dialog opens.
 */
export function Modal({
  open,
  onOpenChange,
  title,
  titleClass = "text-lg font-semibold",
  description,
  closeLabel = "Close",
  children,
  width = "max-w-md",
  footer,
  returnFocusTo,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  title: ReactNode;
  titleClass?: string;
  description?: ReactNode;
  closeLabel?: string;
  children?: ReactNode;
  width?: string;
  footer?: ReactNode;
  returnFocusTo?: () => HTMLElement | null | undefined;
}) {
  const returnFocus = useReturnFocus(open, returnFocusTo);
  return (
    <Dialog.Root open={open} onOpenChange={onOpenChange}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-40 bg-black/50" />
        <Dialog.Content
          // Radix ties the dialog to its description; without one, to nothing.
          {...(description === undefined ? { "aria-describedby": undefined } : {})}
          onCloseAutoFocus={returnFocus}
          className={`fixed left-1/2 top-1/2 z-50 max-h-[90vh] w-[95vw] ${width} -translate-x-1/2 -translate-y-1/2 overflow-y-auto rounded-xl bg-white p-6 shadow-xl`}
        >
          <Dialog.Title className={`pr-8 ${titleClass}`}>{title}</Dialog.Title>
          <Dialog.Close aria-label={closeLabel} className="absolute right-4 top-4 rounded p-1 text-gray-500 hover:bg-gray-100">
            <X className="h-4 w-4" />
          </Dialog.Close>
          {description !== undefined && <Dialog.Description className="mt-2 break-words text-sm text-gray-700">{description}</Dialog.Description>}
          {children !== undefined && <div className="mt-3">{children}</div>}
          {footer}
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
