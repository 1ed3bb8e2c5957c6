import * as DropdownMenu from "@radix-ui/react-dropdown-menu";
import { lazy, Suspense, useEffect, useRef, useState } from "react";
import type { DebugOutcome } from "../debug/DebugToolsPanel";
import { HIGHLIGHTED_ENTRY } from "../ui/marks";
import { TRIGGER_CLASS, type AvatarMenuProps, type FirstPress } from "./accountMenuTrigger";

// The debug tools load when the menu first opens: the page that tracks all day
// never holds their code otherwise.
const DebugToolsPanel = lazy(() => import("../debug/DebugToolsPanel").then((m) => ({ default: m.DebugToolsPanel })));
const DebugResultDialog = lazy(() =>
  import("../debug/DebugResultDialog").then((m) => ({ default: m.DebugResultDialog })),
);

const ITEM = `outline-none data-[highlighted]:bg-accent ${HIGHLIGHTED_ENTRY} data-[disabled]:opacity-60`;

/**
 * Hands the press that loaded the menu to its own button, as that button would
 * have taken it: the menu opens the way it always does, its first entry focused
 * after a key and the menu itself after a click.
 */
function useFirstPress(firstPress: FirstPress) {
  const trigger = useRef<HTMLButtonElement>(null);
  const replayed = useRef(false);
  useEffect(() => {
    const button = trigger.current;
    if (replayed.current || !button) return;
    replayed.current = true;
    if (firstPress.key !== undefined) {
      // The stand-in button that had the focus is gone.
      button.focus();
      button.dispatchEvent(new KeyboardEvent("keydown", { key: firstPress.key, bubbles: true, cancelable: true }));
    } else {
      button.dispatchEvent(new PointerEvent("pointerdown", { button: 0, bubbles: true, cancelable: true }));
    }
  }, [firstPress]);
  return trigger;
}

// Not modal: a press outside closes the menu and still reaches what was pressed.
export function AccountMenu({ userName, isOnline, isChecking, onRefresh, onLogout, firstPress }: AvatarMenuProps & { firstPress: FirstPress }) {
  const [outcome, setOutcome] = useState<DebugOutcome | null>(null);
  const [open, setOpen] = useState(false);
  const trigger = useFirstPress(firstPress);
  // Closing a debug result is done with the menu too: the page comes back, the focus on the menu's button.
  const closeOutcome = () => {
    setOutcome(null);
    setOpen(false);
  };
  return (
    <>
      <DropdownMenu.Root modal={false} open={open} onOpenChange={setOpen}>
        <DropdownMenu.Trigger ref={trigger} aria-label="Account menu" className={TRIGGER_CLASS}>
          {(userName.charAt(0) || "U").toUpperCase()}
        </DropdownMenu.Trigger>
        {/* In the header beside its button, not at the page's end: the menu is part of the header's landmark. */}
        <DropdownMenu.Content
          align="end"
          sideOffset={8}
          // The menu stays open under a debug result, which closes both.
          onInteractOutside={(event) => outcome && event.preventDefault()}
          className="z-30 w-72 rounded-lg border bg-popover p-3 text-popover-foreground shadow-lg"
        >
          <DropdownMenu.Label className="font-semibold">
            <bdi>{userName}</bdi>
          </DropdownMenu.Label>
          <div className="mt-1 flex items-center justify-between text-sm">
            <span>Status: {isChecking ? "Checking..." : isOnline ? "🟢 Online" : "🔴 Offline"}</span>
            {/* The check runs with the menu open, so its outcome shows in the status line. */}
            <DropdownMenu.Item
              disabled={isChecking}
              onSelect={(event) => {
                event.preventDefault();
                onRefresh();
              }}
              className={`cursor-default rounded border px-2 py-0.5 text-xs ${ITEM}`}
            >
              {isChecking ? "Checking..." : "Refresh"}
            </DropdownMenu.Item>
          </div>
          <div className="mt-2 border-t pt-2">
            <Suspense fallback={<div className="h-64" data-testid="debug-tools-loading" />}>
              <DebugToolsPanel onOutcome={setOutcome} />
            </Suspense>
          </div>
          <DropdownMenu.Item onSelect={onLogout} className={`mt-3 flex w-full items-start gap-2 rounded-md p-2 text-left ${ITEM}`}>
            <span aria-hidden>🚪</span>
            <span>
              <span className="block text-sm font-medium">Logout</span>
              <span className="block text-xs text-muted-foreground">Sign out of your account</span>
            </span>
          </DropdownMenu.Item>
        </DropdownMenu.Content>
      </DropdownMenu.Root>
      {outcome && (
        <Suspense fallback={null}>
          <DebugResultDialog outcome={outcome} onClose={closeOutcome} returnFocusTo={trigger} />
        </Suspense>
      )}
    </>
  );
}
