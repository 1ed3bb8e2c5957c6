import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { Provider } from "jotai";
import { describe, expect, it, vi } from "vitest";
import { setAccessToken } from "../api/accessToken";
import { MAX_REPLY_CHARS, ReplyTooLarge, refuseOversizedReply } from "../api/replySize";
import { DEMO_USER, installFakeBridge } from "../../test/fakeBridge";
import { fakeHttp } from "../../test/http";
import { BREAKS, signedInStore } from "../../test/tracking";
import { activeTaskState, currentlyTrackingState, lastTrackedOnAtom } from "../state/atoms";
import { addRecentSession, readRecentSessions } from "./recentSessions";
import { TrackingScreen } from "./TrackingScreen";

const LONG = "Quarterly infrastructure migration plan"; // 39 characters
const PROJECTS = {
  projects: [
    { id: 1, projectName: "Website", tasks: [{ id: 11, taskName: "Layout", timeSpent: 90 }, { id: 12, taskName: "Copy", timeSpent: 0 }] },
    { id: 2, projectName: "Old Shop", isArchived: true, tasks: [{ id: 21, taskName: "Invoices" }] },
    { id: 3, projectName: "Mobile", tasks: [{ id: 31, taskName: "Login layout" }, { id: 32, taskName: LONG }] },
  ],
};

function renderScreen(projects: { status: number; data?: unknown } | (() => { status: number; data?: unknown }) = { status: 200, data: PROJECTS }) {
  installFakeBridge({ session: DEMO_USER.email, storeFile: { expiry: Date.now() + 86_400_000 } });
  setAccessToken("eyJtest.token.sig");
  vi.spyOn(console, "error").mockImplementation(() => {});
  fakeHttp((request) => (request.url.includes("/projects/") ? (typeof projects === "function" ? projects() : projects) : { status: 200, data: BREAKS }));
  const store = signedInStore(null);
  render(
    <Provider store={store}>
      <TrackingScreen />
    </Provider>,
  );
  return store;
}

const projectRows = () => within(screen.getByText("Projects").closest("div")!.parentElement!).getAllByRole("button").slice(1);
const assigned = () => screen.getByText("Assigned Tasks").closest("section")!;

describe("tracking screen", () => {
  it("lists active projects before archived ones and picks a task", async () => {
    const store = renderScreen();
    await screen.findByTitle("Old Shop");
    expect(projectRows().map((b) => b.textContent)).toEqual(["Website", "Mobile", "Old Shop"]);
    expect(screen.getByLabelText("Time spent: 1h 30m")).toBeVisible();
    await userEvent.click(screen.getByRole("button", { name: "Select Layout" }));
    expect(store.get(activeTaskState)).toEqual({ taskName: "Layout", taskId: 11, projectName: "Website", projectId: 1 });
    // Both the tasks table and the assigned list mark it.
    for (const button of screen.getAllByRole("button", { name: "Layout selected" })) expect(button).toHaveAttribute("aria-disabled", "true");

    // Archived projects are listed in the picker, but their tasks cannot be chosen and are not assigned.
    await userEvent.click(screen.getByTitle("Old Shop"));
    expect(screen.getByText("Invoices")).toBeVisible();
    expect(screen.queryByRole("button", { name: "Select Invoices" })).toBeNull();
    expect(screen.getByText("Archived")).toBeVisible();
    expect(within(assigned()).queryByText("Invoices")).toBeNull();
    expect(within(assigned()).getByTitle(LONG)).toHaveTextContent(`${LONG.slice(0, 35)}...`);
  });

  it("searches task names across projects and cuts long names", async () => {
    renderScreen();
    await screen.findByTitle("Old Shop");
    await userEvent.type(screen.getByPlaceholderText("Search projects and tasks here"), "LAYOUT");
    expect(projectRows().map((b) => b.textContent)).toEqual(["Website", "Mobile"]);
    expect(screen.getByRole("button", { name: "Select Layout" })).toBeVisible();
    expect(screen.queryByRole("button", { name: "Select Copy" })).toBeNull();
    // Another project that matches can still be opened: the click wins over the search's pick.
    await userEvent.click(projectRows().find((b) => b.textContent === "Mobile")!);
    expect(screen.getByRole("button", { name: "Select Login layout" })).toBeVisible();
    expect(screen.queryByRole("button", { name: "Select Layout" })).toBeNull();

    await userEvent.clear(screen.getByPlaceholderText("Search projects and tasks here"));
    await userEvent.type(screen.getByPlaceholderText("Search projects and tasks here"), "migration");
    expect(screen.getByRole("button", { name: `Select ${LONG}` }).parentElement).toHaveTextContent(`${LONG.slice(0, 30)}...`);
  });

  it("keeps each task's time spent moving with the work the service receives, and the chosen project", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    let layout = 90;
    const store = renderScreen(() => ({ status: 200, data: { projects: [{ ...PROJECTS.projects[0], tasks: [{ id: 11, taskName: "Layout", timeSpent: layout }] }, PROJECTS.projects[2]] } }));
    await screen.findByLabelText("Time spent: 1h 30m");
    act(() => store.set(currentlyTrackingState, (prev) => ({ ...prev, trackingStatus: "started" })));
    layout = 110;
    await act(() => vi.advanceTimersByTimeAsync(60_000));
    expect(await screen.findByLabelText("Time spent: 1h 50m")).toBeVisible();
    // Once more at the stop, for the last minutes synced; fetched behind the lists, so the project shown stays.
    act(() => store.set(currentlyTrackingState, (prev) => ({ ...prev, trackingStatus: "notTracking" })));
    await userEvent.click(projectRows().find((b) => b.textContent === "Mobile")!);
    layout = 115;
    act(() => store.set(currentlyTrackingState, (prev) => ({ ...prev, trackingStatus: "started" })));
    act(() => store.set(currentlyTrackingState, (prev) => ({ ...prev, trackingStatus: "notTracking" })));
    await vi.waitFor(() => expect(screen.getByRole("button", { name: "Select Login layout" })).toBeInTheDocument());
    await userEvent.click(projectRows().find((b) => b.textContent === "Website")!);
    expect(await screen.findByLabelText("Time spent: 1h 55m")).toBeVisible();
    vi.useRealTimers();
  });

  it("keeps the active task while tracking runs", async () => {
    const store = renderScreen();
    await screen.findByTitle("Old Shop");
    act(() => store.set(currentlyTrackingState, (prev) => ({ ...prev, trackingStatus: "paused" })));
    await userEvent.click(screen.getByRole("button", { name: "Select Layout" }));
    expect(await screen.findByText("Please stop tracking before switching projects or tasks.")).toBeVisible();
    await userEvent.click(screen.getByRole("button", { name: "Close" }));
    await userEvent.click(within(assigned()).getByRole("button", { name: "Select Copy in Website" }));
    expect(await screen.findByText("You cannot switch tasks while tracking is active. Please stop tracking first.")).toBeVisible();
    expect(store.get(activeTaskState)).toBeNull();
  });

  it("takes the search's arrows, Enter and Escape, and keeps the focus where each press leaves it", async () => {
    const store = renderScreen();
    await screen.findByTitle("Old Shop");
    const search = screen.getByRole("combobox", { name: /Search for Projects/ });
    search.focus();
    await userEvent.keyboard("layout");
    // The arrows mark the matching tasks project after project, showing each one's project.
    await userEvent.keyboard("{ArrowDown}");
    expect(search).toHaveAttribute("aria-activedescendant", screen.getByRole("button", { name: "Select Layout" }).id);
    await userEvent.keyboard("{ArrowDown}");
    expect(search).toHaveAttribute("aria-activedescendant", screen.getByRole("button", { name: "Select Login layout" }).id);
    expect(screen.getByRole("list", { name: "Tasks" })).toHaveTextContent("Login layout");
    await userEvent.keyboard("{ArrowDown}{Enter}");
    expect(store.get(activeTaskState)).toMatchObject({ taskName: "Login layout", projectName: "Mobile" });
    expect(search).toHaveFocus();
    await userEvent.keyboard("{Escape}");
    expect(search).toHaveValue("");
    expect(search).not.toHaveAttribute("aria-activedescendant");

    // Enter with nothing marked takes the first match, as the other lists do.
    await userEvent.keyboard("copy{Enter}");
    expect(store.get(activeTaskState)).toMatchObject({ taskName: "Copy", projectName: "Website" });
    await userEvent.keyboard("{Escape}");

    // Select turns into "Selected" under the keyboard's focus.
    screen.getByRole("button", { name: "Select Layout" }).focus();
    await userEvent.keyboard("{Enter}");
    expect(within(screen.getByRole("list", { name: "Tasks" })).getByRole("button", { name: "Layout selected" })).toHaveFocus();

    // "Stop Tracking First" gives the focus back to the button that raised it.
    // Rendered before the press, or a busy machine's press would still find it stopped.
    act(() => store.set(currentlyTrackingState, (prev) => ({ ...prev, trackingStatus: "started" })));
    const copy = screen.getByRole("button", { name: "Select Copy" });
    copy.focus();
    await userEvent.keyboard("{Enter}");
    await screen.findByRole("dialog", { name: "Stop Tracking First" });
    await userEvent.keyboard("{Enter}");
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    await waitFor(() => expect(copy).toHaveFocus());
  });

  it("says so when the projects cannot be loaded, in both lists, and loads them on Try again", async () => {
    let fail = true;
    renderScreen(() => (fail ? { status: 500, data: { message: "boom" } } : { status: 200, data: PROJECTS }));
    const alert = await screen.findByRole("alert");
    expect(alert).toHaveTextContent("Failed to fetch projects");
    expect(within(assigned()).getByText("Your tasks could not be loaded with your projects.")).toBeVisible();
    expect(within(assigned()).queryAllByRole("listitem")).toEqual([]);
    expect(screen.getByText("No data found")).toBeVisible();

    fail = false;
    await userEvent.click(within(alert).getByRole("button", { name: "Try again" }));
    expect(await screen.findByTitle("Old Shop")).toBeInTheDocument();
    expect(within(assigned()).getByRole("button", { name: "Select Copy in Website" })).toBeInTheDocument();
  });
});

describe("long lists", () => {
  const MANY = 100_000;
  const manyProjects = () => ({
    projects: Array.from({ length: MANY }, (_, n) => ({
      id: n + 1,
      projectName: `Project ${n + 1}`,
      tasks: [{ id: MANY + n + 1, taskName: `Task ${n + 1}` }],
    })),
  });
  const list = (name: string) => screen.getByRole("list", { name });
  const drawn = (name: string) => within(list(name)).queryAllByRole("listitem").filter((li) => li.getAttribute("role") !== "presentation");

  it("draws only the rows in view of 100 000 projects, scrolls to any of them and searches them all", async () => {
    renderScreen({ status: 200, data: manyProjects() });
    await screen.findByRole("button", { name: "Select Task 1" });
    for (const name of ["Projects", "Assigned Tasks"]) expect(drawn(name).length).toBeLessThan(40);

    // Scrolled halfway, the rows there are drawn and the first ones are gone.
    fireEvent.scroll(list("Projects"), { target: { scrollTop: 36 * 50_000 } });
    expect(within(list("Projects")).getByTitle("Project 50001")).toBeInTheDocument();
    expect(within(list("Projects")).queryByTitle("Project 1")).toBeNull();
    expect(drawn("Projects").length).toBeLessThan(40);
    fireEvent.scroll(list("Assigned Tasks"), { target: { scrollTop: 52 * (MANY - 1) } });
    expect(within(list("Assigned Tasks")).getByTitle(`Task ${MANY}`)).toBeInTheDocument();

    // A search reaches the last project, by its name and by its task's.
    const search = screen.getByPlaceholderText("Search projects and tasks here");
    await userEvent.type(search, `Project ${MANY}`);
    expect(projectRows().map((b) => b.textContent)).toEqual([`Project ${MANY}`]);
    await userEvent.clear(search);
    await userEvent.type(search, "task 99999");
    expect(projectRows().map((b) => b.textContent)).toEqual(["Project 99999"]);
    expect(screen.getByRole("button", { name: "Select Task 99999" })).toBeVisible();
    await userEvent.clear(search);
    expect(drawn("Projects").length).toBeLessThan(40);
  });

  it("refuses a reply too large to read, unparsed, and says why", async () => {
    const parse = vi.spyOn(JSON, "parse");
    const huge = `{"projects":[${'{"id":1,"projectName":"P","tasks":[]},'.repeat(MAX_REPLY_CHARS / 37)}{"id":2,"projectName":"Q"}]}`;
    renderScreen({ status: 200, data: huge });
    const shown = `Failed to fetch projects: The service's reply is too large to read (${(huge.length / 2 ** 20).toFixed(1)} MB; at most 16.0 MB is read)`;
    expect(await screen.findByText(shown, { selector: "p" })).toBeVisible();
    expect(parse.mock.calls.some(([text]) => text === huge)).toBe(false);
    expect(screen.queryByTitle("P")).toBeNull();
  });

  it.each([
    [MAX_REPLY_CHARS, false],
    [MAX_REPLY_CHARS + 1, true],
  ])("a reply of %i characters is refused: %s", (length, refused) => {
    const text = " ".repeat(length);
    if (refused) expect(() => refuseOversizedReply(text)).toThrow(ReplyTooLarge);
    else expect(refuseOversizedReply(text)).toBe(text);
  });
});

describe("recent sessions", () => {
  it("refreshes the time of a repeat of the newest task and keeps the ten newest", () => {
    const task = (n: number) => ({ taskName: `Task ${n}`, projectName: "P", taskId: n, projectId: 1 });
    addRecentSession("42", task(0), 1_000);
    addRecentSession("42", task(0), 2_000);
    expect(readRecentSessions("42")).toEqual([
      { id: 2_000, taskName: "Task 0", projectName: "P", taskId: 0, projectId: 1, workedOn: 2 },
    ]);
    for (let n = 1; n <= 10; n++) addRecentSession("42", task(n), 1_000 * (n + 2));
    const list = readRecentSessions("42");
    expect(list).toHaveLength(10);
    expect([list[0].taskName, list[9].taskName]).toEqual(["Task 10", "Task 1"]);
    expect(addRecentSession("", task(99))).toEqual([]);
  });

  it("ends the newest entry's run at the last stop when the next task starts", () => {
    addRecentSession("42", { taskName: "Layout", projectName: "P" }, 100_000);
    // Stopped at 400 s by the idle countdown, the next task begun at 900 s.
    addRecentSession("42", { taskName: "Copy", projectName: "P" }, 900_000, 400_000);
    expect(readRecentSessions("42").map((s) => [s.taskName, s.workedOn])).toEqual([
      ["Copy", 900],
      ["Layout", 400],
    ]);
  });

  it("ages the tasks by the status line's rule: from the end of their last run, and the running one as now", async () => {
    const minute = 60_000;
    const start = Date.now() - 30 * minute;
    addRecentSession("42", { taskName: "Copy", projectName: "Website" }, start - 40 * minute);
    // Layout ran from 30 minutes ago until 4 minutes ago, stopped by the idle countdown (not the panel's Stop).
    addRecentSession("42", { taskName: "Layout", projectName: "Website" }, start);
    const store = renderScreen();
    act(() => store.set(lastTrackedOnAtom, Date.now() - 4 * minute));
    const list = await screen.findByRole("list", { name: "Recent Sessions" });
    const ages = () => within(list).getAllByRole("listitem").map((item) => item.textContent?.split("· ")[1]);
    expect(ages()).toEqual(["4m ago", "1h ago"]);
    expect(screen.getByTestId("status-tag")).toHaveTextContent("4m ago");

    act(() => store.set(currentlyTrackingState, (prev) => ({ ...prev, trackingStatus: "started" })));
    expect(ages()).toEqual(["now", "1h ago"]);
  });
});
