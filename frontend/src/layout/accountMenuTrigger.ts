// What the account menu's stand-in button and the menu itself share.

export interface AvatarMenuProps {
  userName: string;
  isOnline: boolean;
  isChecking: boolean;
  onRefresh: () => void;
  onLogout: () => void;
}

/** The press that first opened the menu: a key, or the main pointer button. */
export interface FirstPress {
  key?: string;
}

export const TRIGGER_CLASS =
  "flex h-8 w-8 items-center justify-center rounded-full bg-[hsl(var(--primary))] text-sm font-semibold text-white";
