// The linter's plugins for eslint.config.js. They live in this small package
// so that npm nests typescript-eslint with the TypeScript 6 compiler it parses
// with (its interface is gone from TypeScript 7, which builds the page). The
// override in ../package.json nests ts-api-utils, which loads the compiler
// too, beside them. The folder-order and import-cycle rules are the page's
// own; npm run lint runs their cases before the lint itself.
export { default as js } from "@eslint/js";
export { default as tseslint } from "typescript-eslint";
export { default as reactHooks } from "eslint-plugin-react-hooks";
export { default as globals } from "globals";
export { default as folderOrder } from "./folderOrder.js";
export { default as importCycle } from "./importCycle.js";
