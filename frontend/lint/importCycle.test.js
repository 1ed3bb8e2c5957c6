import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { after, describe, it } from "node:test";
import { RuleTester } from "eslint";
import tseslint from "typescript-eslint";
import importCycle from "./importCycle.js";

RuleTester.describe = describe;
RuleTester.it = it;

// The modules around the one under lint, on disk as the rule reads them.
const root = mkdtempSync(join(tmpdir(), "import-cycle-"));
after(() => rmSync(root, { recursive: true, force: true }));
const modules = {
  "menu/Menu.tsx": 'const Panel = lazy(() => import("./Panel"));',
  "menu/Panel.tsx": 'import { TRIGGER } from "./Menu";',
  "menu/trigger.ts": "export const TRIGGER = 1;",
  "menu/Button.tsx": 'import { TRIGGER } from "./trigger";',
  "chain/a.ts": 'import { b } from "./b";',
  "chain/b.ts": 'export { c } from "./c";',
  "chain/c.ts": 'import type { A } from "./a";',
  "types/types.ts": 'export type Row = import("./table").Row;',
  "types/table.ts": 'import "./table.css"; import { z } from "zod"; export type Row = { id: string };',
  "types/table.css": "",
  "folder/index.ts": 'import { x } from "../user";',
  "user.ts": 'import { y } from "./folder";',
  "self.ts": 'export * from "./self";',
};
for (const [file, code] of Object.entries(modules)) {
  mkdirSync(dirname(join(root, file)), { recursive: true });
  writeFileSync(join(root, file), code);
}
const at = (file) => ({ code: modules[file], filename: join(root, file) });
const cycle = (chain) => ({ messageId: "cycle", data: { chain } });

new RuleTester({ languageOptions: { parser: tseslint.parser } }).run("import-cycle", importCycle, {
  valid: [
    // The shared piece moved down into a file of its own: one way only.
    at("menu/Button.tsx"),
    at("menu/trigger.ts"),
    // Import types, packages and stylesheets that lead nowhere back.
    at("types/types.ts"),
    at("types/table.ts"),
    // A module that no longer imports what it did on disk: its own text counts.
    { code: 'import { TRIGGER } from "./trigger";', filename: join(root, "menu/Panel.tsx") },
  ],
  invalid: [
    // A lazy import one way and a plain import back.
    { ...at("menu/Menu.tsx"), errors: [cycle("Panel.tsx → Menu.tsx")] },
    { ...at("menu/Panel.tsx"), errors: [cycle("Menu.tsx → Panel.tsx")] },
    // Round through a re-export and an import type.
    { ...at("chain/a.ts"), errors: [cycle("b.ts → c.ts → a.ts")] },
    { ...at("chain/c.ts"), errors: [cycle("a.ts → b.ts → c.ts")] },
    // A folder's index and a module itself.
    { ...at("user.ts"), errors: [cycle("folder/index.ts → user.ts")] },
    { ...at("self.ts"), errors: [cycle("self.ts")] },
  ],
});
