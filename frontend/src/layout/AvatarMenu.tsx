import { useEffect, useRef, useState } from "react";

interface Props {
  userName: string;
  isOnline: boolean;
  isChecking: boolean;
  onRefresh: () => void;
  onLogout: () => void;
}

export function AvatarMenu({ userName, isOnline, isChecking, onRefresh, onLogout }: Props) {
  const [open, setOpen] = useState(false);
  const container = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const onPointerDown = (event: MouseEvent) => {
      if (container.current && !container.current.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener("mousedown", onPointerDown);
    return () => document.removeEventListener("mousedown", onPointerDown);
  }, []);

  return (
    <div ref={container} className="relative">
      <button
        type="button"
        aria-label="Account menu"
        aria-expanded={open}
        onClick={() => setOpen((o) => !o)}
        className="flex h-8 w-8 items-center justify-center rounded-full bg-[hsl(var(--primary))] text-sm font-semibold text-white"
      >
        {(userName.charAt(0) || "U").toUpperCase()}
      </button>
      {open && (
        <div role="menu" className="absolute right-0 z-30 mt-2 w-72 rounded-lg border bg-popover p-3 text-popover-foreground shadow-lg">
          <p className="font-semibold">{userName}</p>
          <div className="mt-1 flex items-center justify-between text-sm">
            <span>Status: {isChecking ? "Checking..." : isOnline ? "🟢 Online" : "🔴 Offline"}</span>
            <button type="button" disabled={isChecking} onClick={onRefresh} className="rounded border px-2 py-0.5 text-xs disabled:opacity-60">
              {isChecking ? "Checking..." : "Refresh"}
            </button>
          </div>
          <button
            type="button"
            role="menuitem"
            onClick={onLogout}
            className="mt-3 flex w-full items-start gap-2 rounded-md p-2 text-left hover:bg-accent"
          >
            <span aria-hidden>🚪</span>
            <span>
              <span className="block text-sm font-medium">Logout</span>
              <span className="block text-xs text-muted-foreground">Sign out of your account</span>
            </span>
          </button>
        </div>
      )}
    </div>
  );
}
