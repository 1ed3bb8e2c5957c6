import { render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { describe, expect, it } from "vitest";
import { Modal } from "./Modal";

/** A list whose rows open a dialog; the dialog's action can take its row away, as a sent adjustment does. */
function Rows() {
  const [rows, setRows] = useState(["one", "two"]);
  const [open, setOpen] = useState<string | null>(null);
  return (
    <>
      <section aria-label="Rows" tabIndex={-1} data-rows>
        {rows.map((row) => (
          <button key={row} type="button" onClick={() => setOpen(row)}>
            {`Open ${row}`}
          </button>
        ))}
      </section>
      <Modal
        open={open !== null}
        onOpenChange={(next) => !next && setOpen(null)}
        title="Row"
        returnFocusTo={() => document.querySelector<HTMLElement>("[data-rows] button") ?? document.querySelector<HTMLElement>("[data-rows]")}
      >
        <button
          type="button"
          onClick={() => {
            setRows((all) => all.filter((row) => row !== open));
            setOpen(null);
          }}
        >
          Done
        </button>
      </Modal>
    </>
  );
}

describe("a dialog opened by code", () => {
  it("gives the focus back to what opened it, or to the next place once that has gone, never to the page", async () => {
    render(<Rows />);
    screen.getByRole("button", { name: "Open two" }).focus();
    await userEvent.keyboard("{Enter}");
    await screen.findByRole("dialog", { name: "Row" });
    await userEvent.keyboard("{Escape}");
    await waitFor(() => expect(screen.getByRole("button", { name: "Open two" })).toHaveFocus());

    // Its action took the row that opened it away: the next row's button takes the focus.
    await userEvent.keyboard("{Enter}");
    await userEvent.click(await screen.findByRole("button", { name: "Done" }));
    await waitFor(() => expect(screen.getByRole("button", { name: "Open one" })).toHaveFocus());

    // No row left: the list itself.
    await userEvent.keyboard("{Enter}");
    screen.getByRole("button", { name: "Done" }).focus();
    await userEvent.keyboard("{Enter}");
    await waitFor(() => expect(screen.getByRole("region", { name: "Rows" })).toHaveFocus());
  });
});
