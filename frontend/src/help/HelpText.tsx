// A help text's lines as formatted text: "**…**" marks bold runs, lines that
// start with "• " or "- " are items of one list, every other line a paragraph.
// Only text nodes are made, so a help text can never inject markup.
import type { ReactNode } from "react";

export type HelpBlock = { kind: "paragraph"; text: string } | { kind: "list"; items: string[] };

const ITEM = /^\s*(?:•|-)\s+/;

/** The lines as paragraphs and lists, runs of white space shown as one blank. */
export function helpBlocks(lines: readonly string[]): HelpBlock[] {
  const blocks: HelpBlock[] = [];
  for (const raw of lines) {
    const line = raw.replace(/\s+/g, " ").trim();
    if (!line) continue;
    const last = blocks[blocks.length - 1];
    if (ITEM.test(line)) {
      const item = line.replace(ITEM, "");
      if (last?.kind === "list") last.items.push(item);
      else blocks.push({ kind: "list", items: [item] });
    } else blocks.push({ kind: "paragraph", text: line });
  }
  return blocks;
}

/** A line's plain and bold runs; an unpaired "**" stays as it is. */
export function boldRuns(text: string): { text: string; bold: boolean }[] {
  const parts = text.split("**");
  if (parts.length % 2 === 0) return [{ text, bold: false }];
  return parts.map((part, i) => ({ text: part, bold: i % 2 === 1 })).filter((run) => run.text !== "");
}

function Inline({ text }: { text: string }): ReactNode {
  return boldRuns(text).map((run, i) => (run.bold ? <strong key={i} className="font-semibold text-gray-700">{run.text}</strong> : <span key={i}>{run.text}</span>));
}

export function HelpText({ lines }: { lines: readonly string[] }) {
  return (
    <div className="flex flex-col gap-2">
      {helpBlocks(lines).map((block, i) =>
        block.kind === "paragraph" ? (
          <p key={i}>
            <Inline text={block.text} />
          </p>
        ) : (
          <ul key={i} className="list-disc space-y-1 pl-5">
            {block.items.map((item, j) => (
              <li key={j}>
                <Inline text={item} />
              </li>
            ))}
          </ul>
        ),
      )}
    </div>
  );
}
