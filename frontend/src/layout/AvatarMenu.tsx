import { lazy, Suspense, useState, type KeyboardEvent, type PointerEvent } from "react";
import { TRIGGER_CLASS, type AvatarMenuProps, type FirstPress } from "./accountMenuTrigger";

// The keys with which the menu's button opens it.
const OPENING_KEYS = ["Enter", " ", "ArrowDown"];

// The menu and its positioning load with the first press on its button: the
// page that tracks all day holds none of their code until someone opens it.
const AccountMenu = lazy(() => import("./AccountMenu").then((m) => ({ default: m.AccountMenu })));

/** The button the menu's own replaces, alike in look and name, until a press loads the menu. */
function StandInButton({ userName, onPress }: { userName: string; onPress?: (press: FirstPress) => void }) {
  return (
    <button
      type="button"
      aria-label="Account menu"
      aria-haspopup="menu"
      aria-expanded={false}
      data-state="closed"
      className={TRIGGER_CLASS}
      onPointerDown={(event: PointerEvent) => {
        if (!onPress || event.button !== 0 || event.ctrlKey) return;
        event.preventDefault();
        onPress({});
      }}
      onKeyDown={(event: KeyboardEvent) => {
        if (!onPress || !OPENING_KEYS.includes(event.key)) return;
        event.preventDefault();
        onPress({ key: event.key });
      }}
    >
      {(userName.charAt(0) || "U").toUpperCase()}
    </button>
  );
}

export function AvatarMenu(props: AvatarMenuProps) {
  const [firstPress, setFirstPress] = useState<FirstPress | null>(null);
  if (!firstPress) return <StandInButton userName={props.userName} onPress={setFirstPress} />;
  return (
    <Suspense fallback={<StandInButton userName={props.userName} />}>
      <AccountMenu {...props} firstPress={firstPress} />
    </Suspense>
  );
}
