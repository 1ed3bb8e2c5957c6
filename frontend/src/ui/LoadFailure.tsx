import type { Ref } from "react";

/** What a screen shows where its data would be when loading it failed: the reason and a way to try again. */
export function LoadFailure({ message, onRetry, buttonRef }: { message: string; onRetry: () => void; buttonRef?: Ref<HTMLButtonElement> }) {
  return (
    <div role="alert" className="rounded-md bg-red-50 p-3 text-sm">
      <p className="text-red-800">{message}</p>
      <button ref={buttonRef} type="button" onClick={onRetry} className="mt-2 rounded-md border bg-white px-3 py-1.5">
        Try again
      </button>
    </div>
  );
}
