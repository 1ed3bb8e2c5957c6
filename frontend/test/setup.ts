import "@testing-library/jest-dom/vitest";
import { cleanup } from "@testing-library/react";
import { afterEach, beforeEach, vi } from "vitest";
import { setAccessToken } from "../src/api/accessToken";
import { pageLoader } from "../src/app/navigation";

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
});
