// Lint for the page, its tests and build files: the recommended sets of
// ESLint, typescript-eslint (with type information, for promises left
// unhandled and the like) and React's hook rules.
import { defineConfig, globalIgnores } from "eslint/config";
import { js, tseslint, reactHooks, globals } from "velkorin-lint";

export default defineConfig([
  globalIgnores(["dist/", "lint/"]),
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
