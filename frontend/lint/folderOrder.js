// Holds the page's imports to one order of the folders of its source root: a
// module imports from its own folder and from folders below it, never from
// one above, so no two folders can lean on each other. Every folder (and
// every file directly in the root) needs a place in the order, so a new one
// is placed on purpose. Imports, re-exports, import() and import types count,
// and so does a test's vi.mock of a module.
import path from "node:path";

const MODULE_EXTENSION = /\.(?:tsx?|jsx?|mjs)$/;
const MOCKS = new Set(["mock", "doMock", "importActual"]);

/** The root's entry that `file` lies in: its first folder, or a root file's name without the extension; null outside the root. */
function entryOf(root, file) {
  const relative = path.relative(root, file);
  if (relative === "" || relative.startsWith("..") || path.isAbsolute(relative)) return null;
  return relative.split(path.sep)[0].replace(MODULE_EXTENSION, "");
}

/** The module named by a call such as vi.mock("./x"). */
function mockedModule(node) {
  const { callee } = node;
  const isMock = callee.type === "MemberExpression" && callee.object.type === "Identifier" && callee.object.name === "vi" && callee.property.type === "Identifier" && MOCKS.has(callee.property.name);
  return isMock ? node.arguments[0] : undefined;
}

export default {
  meta: {
    type: "problem",
    docs: { description: "Imports follow the order of the source root's folders, downward only" },
    schema: [
      {
        type: "object",
        properties: { root: { type: "string" }, order: { type: "array", items: { type: "string" } } },
        required: ["root", "order"],
        additionalProperties: false,
      },
    ],
    messages: {
      upward: "{{from}} is below {{to}} in the folder order, so it may not import from it.",
      unplaced: "{{entry}} has no place in the folder order.",
    },
  },
  create(context) {
    const { root, order } = context.options[0];
    const rank = new Map(order.map((entry, index) => [entry, index]));
    const from = entryOf(root, context.filename);
    if (from === null) return {};

    const check = (source) => {
      if (source?.type !== "Literal" || typeof source.value !== "string" || !source.value.startsWith(".")) return;
      const to = entryOf(root, path.resolve(path.dirname(context.filename), source.value));
      if (to === null || to === from) return;
      if (!rank.has(to)) context.report({ node: source, messageId: "unplaced", data: { entry: to } });
      else if (rank.has(from) && rank.get(to) > rank.get(from)) context.report({ node: source, messageId: "upward", data: { from, to } });
    };

    return {
      Program(node) {
        if (!rank.has(from)) context.report({ node, messageId: "unplaced", data: { entry: from } });
      },
      ImportDeclaration: (node) => check(node.source),
      ExportNamedDeclaration: (node) => check(node.source),
      ExportAllDeclaration: (node) => check(node.source),
      ImportExpression: (node) => check(node.source),
      TSImportType: (node) => check(node.source ?? node.argument?.literal),
      CallExpression: (node) => check(mockedModule(node)),
    };
  },
};
