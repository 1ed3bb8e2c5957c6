import "@testing-library/jest-dom/vitest";
import { cleanup, configure } from "@testing-library/react";
import { afterEach, beforeEach, vi } from "vitest";
import { setAccessToken } from "../src/api/accessToken";
import { pageLoader } from "../src/app/navigation";

// Screens wait on real delays (the restore pauses 500 ms); leave room on a busy machine.
configure({ asyncUtilTimeout: 5000 });

// jsdom has no pointer capture; the toast area uses it when a toast is pressed.
Element.prototype.setPointerCapture ??= () => {};
Element.prototype.releasePointerCapture ??= () => {};
Element.prototype.hasPointerCapture ??= () => false;
// Nor hit testing, which the code field asks for.
document.elementFromPoint ??= () => null;

beforeEach(() => {
  // jsdom cannot load pages; tests read the requested path from this spy.
  vi.spyOn(pageLoader, "load").mockImplementation(() => {});
});

afterEach(() => {
  cleanup();
  localStorage.clear();
  sessionStorage.clear();
  delete window.__VELKORIN__;
  setAccessToken(null);
  vi.useRealTimers();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});
