// Lint for the page, its tests and build files: the recommended sets of
// ESLint, typescript-eslint (with type information, for promises left
// unhandled and the like) and React's hook rules, and the order of the
// page's folders with no import cycle inside them.
import path from "node:path";
import { defineConfig, globalIgnores } from "eslint/config";
import { js, tseslint, reactHooks, globals, folderOrder, importCycle } from "velkorin-lint";

// The folders of src/, lowest first. A file imports from its own folder and
// from folders before it here, never from one after it (tests too), so the
// folders form no cycle. A file directly in src/ stands by its name without
// the extension. A new folder is placed here before it holds code.
const FOLDER_ORDER = [
  // Foundations, used by every screen: validation, time zones and sleeping,
  // texts of dates and durations, the program's bridge, the zone table, the
  // page's state, the screens' paths and page loads, the service's client,
  // notices, general widgets, the insight screens' periods and texts, help.
  "zod",
  "index.css",
  "time",
  "format",
  "bridge",
  "zones",
  "state",
  "navigation",
  "api",
  "notify",
  "ui",
  "insights",
  "help",
  // Services and screens: the debug tools, the idle countdown, the main
  // window's clock and its services (breaks among them), the tracking
  // screen, the signed-in layout, then the screens it frames.
  "debug",
  "idle",
  "timer",
  "tracking",
  "layout",
  "settings",
  "signin",
  "requests",
  "editTime",
  "snapshots",
  "analytics",
  // The route table and start-up, and the entry that mounts them.
  "app",
  "main",
];

export default defineConfig([
  globalIgnores(["dist/"]),
  {
    files: ["**/*.{ts,tsx}"],
    extends: [js.configs.recommended, tseslint.configs.recommendedTypeChecked, reactHooks.configs.flat.recommended],
    languageOptions: {
      globals: globals.browser,
      parserOptions: {
        // The browser tests' page entry is outside tsconfig.json's files.
        projectService: { allowDefaultProject: ["e2e/*.ts"] },
        tsconfigRootDir: import.meta.dirname,
      },
    },
    rules: {
      // As the compiler's noUnusedParameters: a leading underscore marks a
      // parameter that a signature needs and the body does not.
      "@typescript-eslint/no-unused-vars": ["error", { argsIgnorePattern: "^_", varsIgnorePattern: "^_" }],
    },
  },
  {
    files: ["src/**/*.{ts,tsx}"],
    plugins: { velkorin: { rules: { "folder-order": folderOrder, "import-cycle": importCycle } } },
    rules: {
      "velkorin/folder-order": ["error", { root: path.join(import.meta.dirname, "src"), order: FOLDER_ORDER }],
      // The folder order keeps folders from leaning on each other; this keeps the modules of one folder apart too.
      "velkorin/import-cycle": "error",
    },
  },
  {
    files: ["**/*.{js,mjs}"],
    extends: [js.configs.recommended],
    languageOptions: { globals: globals.node },
  },
  {
    // Node programs whose callbacks also run inside the page under test.
    files: ["e2e/**", "vite.config.ts", "csp.config.ts"],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
  {
    // The program's bridge rejects a command with its error text, not an
    // Error; the bridge module and its fake keep that contract.
    files: ["src/bridge/**", "test/fakeBridge.ts"],
    rules: {
      "@typescript-eslint/only-throw-error": "off",
      "@typescript-eslint/prefer-promise-reject-errors": "off",
    },
  },
  {
    // Tests pass mocked methods to expect(); they are never called unbound.
    files: ["**/*.test.{ts,tsx}", "test/**"],
    rules: { "@typescript-eslint/unbound-method": "off" },
  },
]);
