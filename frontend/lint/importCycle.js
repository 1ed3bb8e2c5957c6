// Refuses an import that leads back, through the modules it imports in turn,
// to the module that makes it: two modules never lean on each other, not even
// by way of a third. Imports, re-exports, import() and import types count.
// The other modules are read from disk, each once for as long as it is unchanged.
import fs from "node:fs";
import path from "node:path";
import ts from "typescript";

const MODULE_EXTENSION = /\.(?:tsx?|jsx?|mjs)$/;
const CANDIDATES = ["", ".ts", ".tsx", ".js", ".mjs", "/index.ts", "/index.tsx", "/index.js"];

function isFile(file) {
  try {
    return fs.statSync(file).isFile();
  } catch {
    return false;
  }
}

/** The module file a relative specifier names, or null for a package, a stylesheet or a module that is not there. */
function resolve(fromFile, specifier) {
  if (typeof specifier !== "string" || !specifier.startsWith(".")) return null;
  const base = path.resolve(path.dirname(fromFile), specifier);
  for (const suffix of CANDIDATES) {
    const file = base + suffix;
    if (MODULE_EXTENSION.test(file) && isFile(file)) return file;
  }
  return null;
}

/** The specifiers a parsed module imports from, in every form. */
function specifiersOf(sourceFile) {
  const found = [];
  const visit = (node) => {
    if ((ts.isImportDeclaration(node) || ts.isExportDeclaration(node)) && node.moduleSpecifier && ts.isStringLiteral(node.moduleSpecifier))
      found.push(node.moduleSpecifier.text);
    else if (ts.isCallExpression(node) && node.expression.kind === ts.SyntaxKind.ImportKeyword && node.arguments[0] && ts.isStringLiteralLike(node.arguments[0]))
      found.push(node.arguments[0].text);
    else if (ts.isImportTypeNode(node) && ts.isLiteralTypeNode(node.argument) && ts.isStringLiteral(node.argument.literal))
      found.push(node.argument.literal.text);
    ts.forEachChild(node, visit);
  };
  visit(sourceFile);
  return found;
}

const parsed = new Map();

/** The module files `file` imports, read from disk. */
function importsOf(file) {
  const { mtimeMs, size } = fs.statSync(file);
  const known = parsed.get(file);
  if (known && known.mtimeMs === mtimeMs && known.size === size) return known.imports;
  const text = fs.readFileSync(file, "utf8");
  const kind = file.endsWith("x") ? ts.ScriptKind.TSX : file.endsWith(".ts") ? ts.ScriptKind.TS : ts.ScriptKind.JS;
  const sourceFile = ts.createSourceFile(file, text, ts.ScriptTarget.Latest, false, kind);
  const imports = [...new Set(specifiersOf(sourceFile).map((specifier) => resolve(file, specifier)).filter(Boolean))];
  parsed.set(file, { mtimeMs, size, imports });
  return imports;
}

/** The modules from `start` that import their way to `goal`, `start` first; null when none do. */
function pathBack(start, goal) {
  const seen = new Set();
  const walk = (file) => {
    if (file === goal) return [];
    if (seen.has(file)) return null;
    seen.add(file);
    for (const next of importsOf(file)) {
      const rest = walk(next);
      if (rest) return [file, ...rest];
    }
    return null;
  };
  return walk(start);
}

export default {
  meta: {
    type: "problem",
    docs: { description: "No module imports, directly or through others, a module that imports it" },
    schema: [],
    messages: { cycle: "This import leads back to this module: {{chain}}." },
  },
  create(context) {
    const self = path.resolve(context.filename);
    const here = path.dirname(self);
    const reported = new Set();

    const check = (source) => {
      if (source?.type !== "Literal") return;
      const target = resolve(self, source.value);
      if (!target || reported.has(target)) return;
      const chain = pathBack(target, self);
      if (!chain) return;
      reported.add(target);
      const names = [...chain, self].map((file) => path.relative(here, file));
      context.report({ node: source, messageId: "cycle", data: { chain: names.join(" → ") } });
    };

    return {
      ImportDeclaration: (node) => check(node.source),
      ExportNamedDeclaration: (node) => check(node.source),
      ExportAllDeclaration: (node) => check(node.source),
      ImportExpression: (node) => check(node.source),
      TSImportType: (node) => check(node.source ?? node.argument?.literal),
    };
  },
};
