import { render, screen, within } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { HELP_TEXTS } from "./helpDialog";
import { boldRuns, helpBlocks, HelpText } from "./HelpText";

describe("help texts", () => {
  it.each([
    [["**Title**", "One  line."], [{ kind: "paragraph", text: "**Title**" }, { kind: "paragraph", text: "One line." }]],
    [
      ["Lists:", "• first", "- second", "After."],
      [{ kind: "paragraph", text: "Lists:" }, { kind: "list", items: ["first", "second"] }, { kind: "paragraph", text: "After." }],
    ],
    [["-not an item", " ", "well-known - word"], [{ kind: "paragraph", text: "-not an item" }, { kind: "paragraph", text: "well-known - word" }]],
  ])("reads %j as paragraphs and lists", (lines, blocks) => {
    expect(helpBlocks(lines)).toEqual(blocks);
  });

  it.each([
    ["Shows the **Top Used** sites.", [{ text: "Shows the ", bold: false }, { text: "Top Used", bold: true }, { text: " sites.", bold: false }]],
    ["**All bold**", [{ text: "All bold", bold: true }]],
    ["an unpaired ** stays", [{ text: "an unpaired ** stays", bold: false }]],
  ])("reads the bold runs of %j", (text, runs) => {
    expect(boldRuns(text)).toEqual(runs);
  });

  it("shows markup in a text as text, never as elements", () => {
    const { container } = render(<HelpText lines={['<img src=x onerror="alert(1)"> **<b>bold</b>**']} />);
    expect(container.querySelector("img, b")).toBeNull();
    expect(container).toHaveTextContent('<img src=x onerror="alert(1)"> <b>bold</b>');
    expect(container.querySelector("strong")).toHaveTextContent("<b>bold</b>");
  });

  it.each(Object.keys(HELP_TEXTS))("shows %s with no markers left over", (topic) => {
    const { container } = render(<HelpText lines={HELP_TEXTS[topic]} />);
    expect(container.textContent).not.toMatch(/\*\*|•|(^|\s)- /);
    for (const item of container.querySelectorAll("li")) expect(item.textContent).not.toBe("");
  });

  it("puts a list's items in one list", () => {
    render(<HelpText lines={HELP_TEXTS.neutral} />);
    const list = screen.getByRole("list");
    expect(within(list).getAllByRole("listitem")).toHaveLength(3);
    expect(screen.getByText("Top Neutral (Unrated) Websites & Applications").tagName).toBe("STRONG");
  });
});
