// The page's title names the screen shown, so a screen reader (and the
// window switcher of a browser) says where one is.
import { useEffect } from "react";
import { useLocation } from "react-router-dom";
import { NAV_ITEMS } from "../layout/navItems";

const APP = "Velkorin";
const OTHER_SCREENS: Record<string, string> = {
  "/signin": "Sign In",
  "/forgot-password": "Reset Password",
  "/countdown": "Idle Countdown",
};

/** "Analytics – Velkorin"; the app's name alone for a path no screen has. */
export function screenTitle(path: string): string {
  const screen = NAV_ITEMS.find((item) => item.link === path)?.name ?? OTHER_SCREENS[path];
  return screen ? `${screen} – ${APP}` : APP;
}

export function useScreenTitle() {
  const { pathname } = useLocation();
  useEffect(() => {
    document.title = screenTitle(pathname);
  }, [pathname]);
}
