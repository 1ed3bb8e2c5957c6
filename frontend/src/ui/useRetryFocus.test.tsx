import { render, screen, waitFor } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { LoadFailure } from "./LoadFailure";
import { useLoad } from "./useLoad";
import { useRetryFocus } from "./useRetryFocus";

const failing = (): Promise<string> => Promise.reject(new Error("no reply"));

function Screen({ other }: { other: () => Promise<string> }) {
  const [load, setLoad] = useState(() => failing);
  const loaded = useLoad(load);
  const { retry, contentRef, failureRef } = useRetryFocus<HTMLDivElement>(!loaded.loading, loaded.failed, loaded.reload);
  return (
    <>
      <button type="button" onClick={() => setLoad(() => other)}>
        Another day
      </button>
      <input aria-label="Note" />
      {loaded.failed && <LoadFailure message="It could not be loaded." onRetry={retry} buttonRef={failureRef} />}
      {loaded.data && (
        <div ref={contentRef} tabIndex={-1}>
          {loaded.data}
        </div>
      )}
    </>
  );
}

// React schedules its work as on the page, not at the end of an act(): the
// reply may come before the render that shows the load began.
function asOnThePage() {
  (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = false;
}
afterEach(() => {
  (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
});

describe("the focus after Try again", () => {
  it("a failure that comes back at once lands on the new Try again, and no later load takes the focus the user moved", async () => {
    let answer: ((text: string) => void) | null = null;
    const other = () => new Promise<string>((resolve) => (answer = resolve));
    const { rerender } = render(<Screen other={other} />);
    const pressed = await screen.findByRole("button", { name: "Try again" });

    asOnThePage();
    pressed.focus();
    pressed.click();
    await waitFor(() => {
      const again = screen.getByRole("button", { name: "Try again" });
      expect(again).not.toBe(pressed);
      expect(again).toHaveFocus();
    });

    // Another load, with the focus moved on: its end leaves the focus where the user put it.
    screen.getByRole("button", { name: "Another day" }).click();
    screen.getByLabelText("Note").focus();
    await waitFor(() => expect(answer).not.toBeNull());
    answer!("The other day");
    await screen.findByText("The other day");
    // A render of its own runs every effect the one before it left waiting.
    (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
    rerender(<Screen other={other} />);
    expect(screen.getByLabelText("Note")).toHaveFocus();
  });

  it("a press before the failure's own render has run its effects still brings the focus to the new Try again", async () => {
    const { container } = render(<Screen other={failing} />);
    asOnThePage();
    // Pressed as soon as the button is on the page: the render that drew it runs its effects later.
    const pressed = await new Promise<HTMLButtonElement>((resolve) => {
      const observer = new MutationObserver(() => {
        const button = container.querySelector<HTMLButtonElement>("button[type=button]:not(:first-child)");
        if (!button) return;
        observer.disconnect();
        button.focus();
        button.click();
        resolve(button);
      });
      observer.observe(container, { childList: true, subtree: true });
    });
    await waitFor(() => {
      const again = screen.getByRole("button", { name: "Try again" });
      expect(again).not.toBe(pressed);
      expect(again).toHaveFocus();
    });
  });
});
