import { render } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { ThemeProvider } from "./ThemeProvider";

describe("theme", () => {
  it.each([
    [null, false, "light"],
    ["dark", false, "dark"],
    ["system", true, "dark"],
    ["system", false, "light"],
    ["purple", true, "light"],
  ])("stored %j with a dark system %s gives %s", (stored, systemDark, expected) => {
    if (stored) localStorage.setItem("velkorin-theme", stored);
    vi.stubGlobal("matchMedia", (query: string) => ({ matches: systemDark && query.includes("dark") }));
    render(<ThemeProvider defaultTheme="light">x</ThemeProvider>);
    expect(document.documentElement.classList.contains(expected)).toBe(true);
    expect(document.documentElement.classList.contains(expected === "dark" ? "light" : "dark")).toBe(false);
  });
});
