import "@testing-library/jest-dom/vitest";
import { cleanup, configure } from "@testing-library/react";
import { toast } from "sonner";
import { afterEach, beforeEach, vi } from "vitest";
import { forgetSession } from "../src/api/accessToken";
import { forgetSharedRefresh } from "../src/api/apiClient";
import { pageLoader } from "../src/navigation/pageLoader";
import { forgetToastsLoaded } from "../src/notify/toast";
import { forgetStartupBreak } from "../src/timer/startupBreak";
import { resetSaveLine } from "../src/timer/saveTime";
import { HANG_MS } from "./hang";
import { restoreRealTransport } from "./http";

// Waits end when their condition holds; the limit only catches a hang, since
// a busy machine may take many seconds to render a screen or type a word.
configure({ asyncUtilTimeout: HANG_MS });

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
  // The toast library keeps its toasts and hands them to the next Toaster.
  toast.dismiss();
  forgetToastsLoaded();
  localStorage.clear();
  sessionStorage.clear();
  delete window.__VELKORIN__;
  forgetSession();
  forgetSharedRefresh();
  forgetStartupBreak();
  resetSaveLine();
  restoreRealTransport();
  vi.useRealTimers();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});
