import { createContext, useContext, useEffect, useState, type ReactNode } from "react";
import { KEYS, readText, writeText } from "../state/storage";

export type Theme = "light" | "dark" | "system";

const ThemeContext = createContext<{ theme: Theme; setTheme: (theme: Theme) => void }>({
  theme: "light",
  setTheme: () => {},
});

function storedTheme(fallback: Theme): Theme {
  const value = readText(KEYS.theme);
  return value === "light" || value === "dark" || value === "system" ? value : fallback;
}

export function ThemeProvider({ defaultTheme, children }: { defaultTheme: Theme; children: ReactNode }) {
  const [theme, setThemeState] = useState<Theme>(() => storedTheme(defaultTheme));

  useEffect(() => {
    const root = document.documentElement;
    root.classList.remove("light", "dark");
    const dark = theme === "dark" || (theme === "system" && window.matchMedia?.("(prefers-color-scheme: dark)").matches);
    root.classList.add(dark ? "dark" : "light");
  }, [theme]);

  const setTheme = (next: Theme) => {
    writeText(KEYS.theme, next);
    setThemeState(next);
  };
  return <ThemeContext.Provider value={{ theme, setTheme }}>{children}</ThemeContext.Provider>;
}

export const useTheme = () => useContext(ThemeContext);
