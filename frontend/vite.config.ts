/// <reference types="vitest/config" />
import { defineConfig, loadEnv, type Plugin } from "vite";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";
import { contentSecurityPolicy, DEFAULT_API_BASE } from "./csp.config.ts";

// The page's own policy is written at build time because its connect-src
// depends on the REST base chosen for this build.
function pagePolicy(apiBase: string, development: boolean): Plugin {
  return {
    name: "velkorin-page-policy",
    transformIndexHtml(html) {
      return html.replace("%VELKORIN_CSP%", contentSecurityPolicy(apiBase, development));
    },
  };
}

export default defineConfig(({ mode }) => {
  const env = loadEnv(mode, process.cwd(), "VITE_");
  const apiBase = env.VITE_API_BASE || DEFAULT_API_BASE;
  return {
    plugins: [react(), tailwindcss(), pagePolicy(apiBase, mode !== "production")],
    define: { __VELKORIN_API_BASE__: JSON.stringify(apiBase) },
    build: { outDir: "dist", emptyOutDir: true, sourcemap: false, chunkSizeWarningLimit: 1500 },
    test: {
      environment: "jsdom",
      setupFiles: ["test/setup.ts"],
      include: ["src/**/*.test.{ts,tsx}"],
    },
  };
});
