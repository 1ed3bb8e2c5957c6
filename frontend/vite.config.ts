import { availableParallelism } from "node:os";
import { defineConfig, type Plugin } from "vite";
import { configDefaults } from "vitest/config";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";
import { contentSecurityPolicy } from "./csp.config.ts";
import { HANG_MS } from "./test/hang.ts";

// Test files that vi.mock a module of the page.
const MOCKING = ["src/tracking/breaks.test.tsx"];

// The page's own policy, written into index.html at build time.
function pagePolicy(development: boolean): Plugin {
  return {
    name: "velkorin-page-policy",
    transformIndexHtml(html) {
      return html.replace("%VELKORIN_CSP%", contentSecurityPolicy(development));
    },
  };
}

export default defineConfig(({ mode }) => ({
  plugins: [react(), tailwindcss(), pagePolicy(mode !== "production")],
  build: {
    outDir: "dist",
    emptyOutDir: true,
    sourcemap: false,
    chunkSizeWarningLimit: 1500,
    // Other characters escaped: the web engine keeps an all-ASCII script at one
    // byte per character, and one emoji in a string would double the whole
    // bundle's text, read more slowly on every start.
    rolldownOptions: { output: { charset: "ascii" } },
  },
  test: {
    environment: "jsdom",
    setupFiles: ["test/setup.ts"],
    // No test races the clock: a test fails on its assertions, or on a hang.
    testTimeout: 2 * HANG_MS,
    // Worker threads start faster than forked workers, and the default of one
    // worker fewer than the cores leaves half of a 2-core machine idle.
    pool: "threads",
    maxWorkers: Math.max(2, availableParallelism() - 1),
    projects: [
      {
        extends: true,
        // A worker keeps jsdom and the loaded modules from one file to the
        // next: building them again for every file was most of the suite's
        // time. What a test changes in them, test/setup.ts puts back after it.
        test: { name: "page", isolate: false, include: ["src/**/*.test.{ts,tsx}"], exclude: [...configDefaults.exclude, ...MOCKING] },
      },
      // A vi.mock reaches only modules loaded after it, so a file that mocks
      // one of the page's own modules needs them loaded afresh. (A project's
      // lists add to the root's, so the root names no files.)
      { extends: true, test: { name: "mocking", isolate: true, include: MOCKING } },
    ],
  },
}));
