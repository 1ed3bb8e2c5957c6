import { render, screen, waitFor } from "@testing-library/react";
import { Provider } from "jotai";
import userEvent from "@testing-library/user-event";
import { MemoryRouter, useLocation, useNavigate } from "react-router-dom";
import { describe, expect, it, vi } from "vitest";
import { DEMO_USER, installFakeBridge, type FakeOptions } from "../../test/fakeBridge";
import { fakeHttp } from "../../test/http";
import { App } from "./App";
import { AppInitializer } from "./AppInitializer";
import { isReloadShortcut } from "./keyGuards";

function Where() {
  return <output data-testid="path">{useLocation().pathname}</output>;
}

/** Goes to a path the way a link or a stored route would. */
function GoTo({ path }: { path: string }) {
  const navigate = useNavigate();
  return <button onClick={() => void navigate(path)}>go to {path}</button>;
}

function start(options: FakeOptions, path = "/index.html") {
  const fake = installFakeBridge({ storeFile: { expiry: Date.now() + 3_600_000 }, ...options });
  fakeHttp();
  for (const method of ["log", "warn", "error"] as const) vi.spyOn(console, method).mockImplementation(() => {});
  render(
    <Provider>
      <AppInitializer>
        <MemoryRouter initialEntries={[path]}>
          <Where />
          <GoTo path="/no/such/screen" />
          <App />
        </MemoryRouter>
      </AppInitializer>
    </Provider>,
  );
  return fake;
}

const AUTH_DATA = JSON.stringify({ userId: 42, userName: "Dana Reyes", userEmail: DEMO_USER.email, accessLevel: "user", organisationId: 3 });
const path = () => screen.getByTestId("path").textContent;

describe("start-up and routes", () => {
  it("first start shows the initialising screen, then the sign-in screen", async () => {
    const fake = start({});
    expect(screen.getByText("Initializing Velkorin...")).toBeInTheDocument();
    await screen.findByText("Welcome Back");
    expect(path()).toBe("/signin");
    // The page's title names the screen, for a screen reader and the window list.
    await waitFor(() => expect(document.title).toBe("Sign In – Velkorin"));
    await waitFor(() => expect(fake.commandNames()).toContain("start_background_auto_sync"));
  });

  it("restores a stored session into the tracking route", async () => {
    localStorage.setItem("authData", AUTH_DATA);
    start({ session: DEMO_USER.email });
    await screen.findByText("Hope you have an awesome day ahead!");
    expect(path()).toBe("/");
  });

  it("drops a stored session the program no longer holds", async () => {
    localStorage.setItem("authData", AUTH_DATA);
    start({ session: null });
    await screen.findByText("Welcome Back");
    expect(localStorage.getItem("authData")).toBeNull();
  });

  it("takes the countdown window to its route without restoring or syncing", async () => {
    localStorage.setItem("authData", AUTH_DATA);
    const fake = start({ label: "countdown", session: DEMO_USER.email });
    await waitFor(() => expect(path()).toBe("/countdown"));
    for (const command of ["get_desktop_auth_status", "start_background_auto_sync", "plugin:store|load", "check_for_updates"])
      expect(fake.commandNames()).not.toContain(command);
  });

  it.each([
    ["/forgot-password", "/forgot-password"],
    ["/nowhere", "/signin"],
  ])("an unknown path follows the stored route %s to %s", async (stored, expected) => {
    localStorage.setItem("lastRoute", stored);
    start({}, "/no/such/screen");
    await waitFor(() => expect(path()).toBe(expected));
  });

  it("signed in, a path without a screen stays inside the layout, which neither mounts again nor checks again", async () => {
    localStorage.setItem("authData", AUTH_DATA);
    localStorage.setItem("lastRoute", "/forgot-password");
    const fake = start({ session: DEMO_USER.email }, "/no/such/screen");
    await screen.findByText("Hope you have an awesome day ahead!");
    expect(path()).toBe("/");
    // Besides the layout's check, the restore's profile load and each load of the tracking screen
    // through the response cache check too.
    const screenLoads = () => fake.commandNames().filter((c) => /^save_(breaks|projects)_cache$/.test(c)).length;
    const profileLoads = () => fake.commandNames().filter((c) => c === "save_me_cache").length;
    await waitFor(() => expect([screenLoads(), profileLoads()]).toEqual([2, 1]));
    const checks = () => fake.commandNames().filter((c) => c === "test_network_status").length;
    expect(checks()).toBe(2 + screenLoads());

    await userEvent.click(screen.getByRole("button", { name: "go to /no/such/screen" }));
    await waitFor(() => expect(path()).toBe("/"));
    // The screen, shown anew, loads again; the layout stays and does not check again.
    await waitFor(() => expect(screenLoads()).toBe(4));
    expect(checks()).toBe(2 + screenLoads());
    expect(fake.commandNames().filter((c) => c === "set_login_status")).toHaveLength(2);
  });

  it("a signed-in user on a public screen is taken to the tracking route", async () => {
    localStorage.setItem("authData", AUTH_DATA);
    start({ session: DEMO_USER.email }, "/signin");
    await waitFor(() => expect(path()).toBe("/"));
  });
});

describe("reload shortcuts", () => {
  it.each([
    [{ key: "F5", ctrlKey: false, shiftKey: false }, true],
    [{ key: "r", ctrlKey: true, shiftKey: false }, true],
    [{ key: "R", ctrlKey: true, shiftKey: true }, true],
    [{ key: "r", ctrlKey: false, shiftKey: false }, false],
    [{ key: "F4", ctrlKey: true, shiftKey: false }, false],
  ])("%j suppressed: %s", (event, suppressed) => {
    expect(isReloadShortcut(event)).toBe(suppressed);
  });
});
