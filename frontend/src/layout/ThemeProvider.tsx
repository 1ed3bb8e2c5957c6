import { useEffect, useState, type ReactNode } from "react";
import { KEYS, readText } from "../state/storage";

export type Theme = "light" | "dark" | "system";

function storedTheme(fallback: Theme): Theme {
  const value = readText(KEYS.theme);
  return value === "light" || value === "dark" || value === "system" ? value : fallback;
}

/** Marks the page light or dark by the stored theme, the system's choice for "system". */
export function ThemeProvider({ defaultTheme, children }: { defaultTheme: Theme; children: ReactNode }) {
  const [theme] = useState<Theme>(() => storedTheme(defaultTheme));

  useEffect(() => {
    const root = document.documentElement;
    root.classList.remove("light", "dark");
    const dark = theme === "dark" || (theme === "system" && window.matchMedia?.("(prefers-color-scheme: dark)").matches);
    root.classList.add(dark ? "dark" : "light");
  }, [theme]);

  return <>{children}</>;
}
