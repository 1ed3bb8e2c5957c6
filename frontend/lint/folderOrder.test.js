import { describe, it } from "node:test";
import { RuleTester } from "eslint";
import tseslint from "typescript-eslint";
import folderOrder from "./folderOrder.js";

RuleTester.describe = describe;
RuleTester.it = it;

const root = "/page/src";
const options = [{ root, order: ["zod", "state", "ui", "screen", "app", "main"] }];
const at = (file, code) => ({ code, filename: `${root}/${file}`, options });
const upward = (from, to) => ({ messageId: "upward", data: { from, to } });
const unplaced = (entry) => ({ messageId: "unplaced", data: { entry } });

new RuleTester({ languageOptions: { parser: tseslint.parser } }).run("folder-order", folderOrder, {
  valid: [
    at("ui/Card.tsx", 'import { z } from "../zod"; import { atom } from "../state/atoms"; import { Tabs } from "./Tabs";'),
    at("ui/deep/Grid.tsx", 'import { Card } from "../Card"; import { Map } from "../../state/map";'),
    at("app/App.tsx", 'const Screen = () => import("../screen/Screen"); export * from "../ui/Card";'),
    at("main.tsx", 'import { App } from "./app/App"; import "./zod";'),
    at("screen/Screen.test.tsx", 'import { fake } from "../../test/fakeBridge"; import { render } from "@testing-library/react";'),
    // Outside the source root the order says nothing.
    { code: 'import { App } from "../src/app/App";', filename: "/page/test/setup.ts", options },
  ],
  invalid: [
    { ...at("ui/Card.tsx", 'import { App } from "../app/App";'), errors: [upward("ui", "app")] },
    { ...at("zod.ts", 'import { atom } from "./state/atoms";'), errors: [upward("zod", "state")] },
    { ...at("state/atoms.ts", 'export { Card } from "../ui/Card";'), errors: [upward("state", "ui")] },
    { ...at("state/atoms.ts", 'export * from "../ui/Card";'), errors: [upward("state", "ui")] },
    { ...at("ui/Card.tsx", 'const later = () => import("../screen/Screen");'), errors: [upward("ui", "screen")] },
    { ...at("ui/Card.tsx", 'type Screen = typeof import("../screen/Screen");'), errors: [upward("ui", "screen")] },
    { ...at("ui/Card.test.tsx", 'vi.mock("../app/App", () => ({}));'), errors: [upward("ui", "app")] },
    { ...at("ui/Card.tsx", 'import type { Route } from "../app/routes";'), errors: [upward("ui", "app")] },
    { ...at("ui/Card.tsx", 'import { Grid } from "../widgets/Grid";'), errors: [unplaced("widgets")] },
    { ...at("widgets/Grid.tsx", 'import { Card } from "../ui/Card";'), errors: [unplaced("widgets")] },
    { ...at("extra.ts", "export const x = 1;"), errors: [unplaced("extra")] },
  ],
});
