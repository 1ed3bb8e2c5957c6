import * as Dialog from "@radix-ui/react-dialog";
import { useState, type RefObject } from "react";
import { errorText } from "../bridge/bridge";
import type { DebugOutcome } from "./DebugToolsPanel";
import { debugTime } from "./routines";

/**
 * The outcome of a debug entry, over the page (the shell opens no second
 * browser window). Texts are rendered as text, so markup in a result or an
 * error is shown, never interpreted.
 */
export function DebugResultDialog({
  outcome,
  onClose,
  returnFocusTo,
}: {
  outcome: DebugOutcome | null;
  onClose: () => void;
  /** Where the focus goes when the window closes. */
  returnFocusTo?: RefObject<HTMLElement | null>;
}) {
  const [copied, setCopied] = useState(false);
  if (!outcome) return null;
  const { entry } = outcome;
  const copy = async (text: string) => {
    try {
      await navigator.clipboard.writeText(text);
      setCopied(true);
      setTimeout(() => setCopied(false), 2000);
    } catch (error) {
      window.alert(`Failed to copy: ${errorText(error)}`);
    }
  };
  return (
    <Dialog.Root open onOpenChange={(open) => !open && onClose()}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-40 bg-black/40" />
        <Dialog.Content
          aria-describedby={undefined}
          onCloseAutoFocus={(event) => {
            if (!returnFocusTo?.current) return;
            event.preventDefault();
            returnFocusTo.current.focus();
          }}
          className="fixed top-1/2 left-1/2 z-50 flex max-h-[700px] w-[900px] max-w-[95vw] -translate-x-1/2 -translate-y-1/2 flex-col rounded-lg bg-white p-5 shadow-xl"
        >
          {outcome.ok ? (
            <>
              <Dialog.Title className="text-lg font-semibold">
                {entry.icon} {entry.title} - Debug Results
              </Dialog.Title>
              <p className="text-sm text-muted-foreground">{entry.description}</p>
              <p className="mb-3 text-xs text-muted-foreground">Generated at: {debugTime(outcome.at.getTime())}</p>
              <pre className="flex-1 overflow-auto rounded-md bg-gray-900 p-3 text-xs whitespace-pre-wrap text-gray-100">{outcome.text}</pre>
              <div className="mt-3 flex gap-2">
                <button
                  type="button"
                  onClick={() => void copy(outcome.text)}
                  className={`rounded-md px-3 py-1.5 text-sm text-white ${copied ? "bg-green-600" : "bg-[hsl(var(--primary))]"}`}
                >
                  {copied ? "✓ Copied!" : "📋 Copy to Clipboard"}
                </button>
                <Dialog.Close className="rounded-md border px-3 py-1.5 text-sm">✕ Close Window</Dialog.Close>
              </div>
            </>
          ) : (
            <>
              <Dialog.Title className="text-lg font-semibold text-red-700">❌ Error: {entry.title}</Dialog.Title>
              <pre className="my-3 flex-1 overflow-auto rounded-md bg-red-50 p-3 text-sm whitespace-pre-wrap text-red-900">{outcome.error}</pre>
              <div>
                <Dialog.Close className="rounded-md border px-3 py-1.5 text-sm">Close Window</Dialog.Close>
              </div>
            </>
          )}
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
