import { render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { AvatarMenu } from "./AvatarMenu";

function renderMenu(isChecking = false) {
  const props = { onRefresh: vi.fn(), onLogout: vi.fn() };
  render(
    <>
      <AvatarMenu userName="dana Reyes" isOnline isChecking={isChecking} {...props} />
      <button type="button">Elsewhere</button>
    </>,
  );
  return props;
}

const trigger = () => screen.getByRole("button", { name: "Account menu" });

describe("AvatarMenu", () => {
  it("shows a name holding a right-to-left override isolated from the text around it", async () => {
    const name = "Dana \u202Eevil.exe";
    render(<AvatarMenu userName={name} isOnline isChecking={false} onRefresh={vi.fn()} onLogout={vi.fn()} />);
    await userEvent.click(trigger());
    expect((await screen.findByText(name)).tagName).toBe("BDI");
  });

  it("opens on a press, refreshes without closing, and closes on a press outside", async () => {
    const { onRefresh } = renderMenu();
    expect(trigger()).toHaveTextContent(/^D$/);
    await userEvent.click(trigger());
    expect(await screen.findByText("Status: 🟢 Online")).toBeInTheDocument();
    await userEvent.click(screen.getByRole("menuitem", { name: "Refresh" }));
    expect(onRefresh).toHaveBeenCalledTimes(1);
    expect(screen.getByRole("menu")).toBeInTheDocument();

    await userEvent.click(screen.getByRole("button", { name: "Elsewhere" }));
    expect(screen.queryByRole("menu")).not.toBeInTheDocument();
  });

  it("works from the keyboard: arrows move between entries, Enter chooses, Escape closes", async () => {
    const { onRefresh, onLogout } = renderMenu();
    trigger().focus();
    await userEvent.keyboard("{Enter}");
    // The menu loads with its first opening.
    await waitFor(() => expect(screen.getByRole("menuitem", { name: "Refresh" })).toHaveFocus());
    // The debug entries load with the menu's first opening.
    await screen.findByTestId("debug-tools");
    await userEvent.keyboard("{Escape}");
    expect(screen.queryByRole("menu")).not.toBeInTheDocument();
    await waitFor(() => expect(trigger()).toHaveFocus());

    await userEvent.keyboard("{ArrowDown}");
    await waitFor(() => expect(screen.getByRole("menuitem", { name: "Refresh" })).toHaveFocus());
    await userEvent.keyboard("{ArrowDown}");
    expect(screen.getByRole("menuitem", { name: /Sync Timestamps/ })).toHaveFocus();
    await userEvent.keyboard("{End}");
    expect(screen.getByRole("menuitem", { name: /Logout/ })).toHaveFocus();
    await userEvent.keyboard("{Enter}");
    expect(onLogout).toHaveBeenCalledTimes(1);
    expect(onRefresh).not.toHaveBeenCalled();
    expect(screen.queryByRole("menu")).not.toBeInTheDocument();
  });

  it.each([["Space", " "], ["ArrowDown", "{ArrowDown}"]])("the first press that loads the menu opens it as later ones do: %s", async (_, key) => {
    renderMenu();
    trigger().focus();
    await userEvent.keyboard(key);
    await waitFor(() => expect(screen.getByRole("menuitem", { name: "Refresh" })).toHaveFocus());
    await userEvent.keyboard("{Escape}");
    expect(screen.queryByRole("menu")).not.toBeInTheDocument();
    await waitFor(() => expect(trigger()).toHaveFocus());
  });

  it("a key or button that does not open the menu leaves it closed", async () => {
    renderMenu();
    trigger().focus();
    await userEvent.keyboard("a");
    await userEvent.pointer({ keys: "[MouseRight]", target: trigger() });
    expect(screen.queryByRole("menu")).not.toBeInTheDocument();
    // A press counted by mistake would have opened the menu, which this one would close.
    await userEvent.click(trigger());
    expect(await screen.findByRole("menu")).toBeInTheDocument();
  });

  it("while a check runs, the status and the entry read Checking... and the entry is disabled", async () => {
    const { onRefresh } = renderMenu(true);
    await userEvent.click(trigger());
    expect(await screen.findByText("Status: Checking...")).toBeInTheDocument();
    const entry = screen.getByRole("menuitem", { name: "Checking..." });
    expect(entry).toHaveAttribute("aria-disabled", "true");
    await userEvent.click(entry);
    expect(onRefresh).not.toHaveBeenCalled();
  });
});
