import { cleanup, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { fakeHttp } from "../../test/http";
import { requestRow } from "../requests/requestRows";
import { ActivityLogTable } from "./ActivityLogTable";
import { RequestApprovalForm } from "./RequestApprovalForm";
import type { ActivityLog } from "./timeline";

const GAP = { date: "2026-12-17", start: "09:00", end: "09:45", project: "Untracked Time", editable: true };
const PROJECTS = [
  { projectName: "Website", projectId: 1, tasks: [{ taskName: "Design", taskId: 11 }] },
  { projectName: "Mobile App", projectId: 2, tasks: [{ taskName: "Bug fixes", taskId: 21 }] },
];
const LATER = Date.parse("2026-12-24T12:00:00Z");

function renderForm(log: ActivityLog = GAP, now = LATER, rule: { limit?: number; setting?: string; zone?: string; sample?: boolean } = {}) {
  const sent = fakeHttp(() => ({ status: 201, data: {} }));
  const onSuccess = vi.fn();
  vi.spyOn(console, "log").mockImplementation(() => {});
  const { limit = 15, setting = "BELOW_15_MIN", zone = "UTC", sample } = rule;
  render(
    <RequestApprovalForm log={log} limit={limit} setting={setting} zone={zone} projects={PROJECTS} onSuccess={onSuccess} onClose={() => {}} now={now} sample={sample} />,
  );
  return { sent, onSuccess };
}

const submitButton = () => screen.getByRole("button", { name: "Submit Request" });
const valueOf = (name: string) => Number(spin(name).getAttribute("aria-valuenow"));

async function typeTime(name: string, text: string) {
  await userEvent.clear(spin(name));
  await userEvent.type(spin(name), `${text}{Enter}`);
}

const log = (start: string, end: string, more: Partial<ActivityLog> = {}): ActivityLog => ({ date: "2026-12-17", start, end, project: "Untracked Time", editable: true, ...more });

const spin = (name: string) => screen.getByRole("spinbutton", { name });

async function chooseTask(project: string, task: string) {
  screen.getByRole("combobox", { name: "Project Name" }).focus();
  await userEvent.keyboard(`{Enter}${project}{Enter}`);
  screen.getByRole("combobox", { name: "Task Name" }).focus();
  await userEvent.keyboard(`{Enter}${task}{Enter}`);
}

describe("RequestApprovalForm", () => {
  it.each([
    // what, the log, the rule, the stretch it opens on, what it says, whether it can be sent once a task is chosen
    ["an untracked 10:00 – 12:00 under a 15-minute limit", log("10:00", "12:00"), {}, [600, 615], ["Original: 10:00 AM – 12:00 PM", "Original Duration: 2h", "New Duration: 15m", "Change: -1h 45m", "✓ Within limits"], true],
    ["a gap shorter than the limit: all of it", log("10:00", "10:10"), {}, [600, 610], ["Change: 0s", "✓ Within limits"], true],
    ["between 15 and 30: a short gap is held at its end", log("10:00", "10:10"), { setting: "BETWEEN_15_30_MIN" }, [600, 610], ["✗ Not within limit", "Adjusted time block must be between 15 and 30 minutes."], false],
    ["between 15 and 30: a long gap opens on 30", log("10:00", "12:00"), { setting: "BETWEEN_15_30_MIN" }, [600, 630], ["Change: -1h 30m", "✓ Within limits"], true],
    ["at least 30: a gap longer than the limit opens whole", log("10:00", "12:00"), { setting: "ABOVE_30_MIN", limit: 60 }, [600, 720], ["✗ Not within limit", "Adjusted time block must be at least 30 minutes and not exceed 60 minutes."], false],
    ["no limit: the whole gap", log("10:00", "12:00"), { limit: 0 }, [600, 720], ["Change: 0s"], false],
    ["a break log opens without its project", log("10:00", "10:10", { project: "Break time", task: "x" }), {}, [600, 610], ["Select project", "Select task"], true],
    ["a gap in seconds reads as its row, and opens on its whole minutes", log("23:31:20", "23:35:00"), {}, [23 * 60 + 32, 23 * 60 + 35], ["Original: 11:31 PM – 11:35 PM", "Original Duration: 3m 40s", "New Duration: 3m", "Change: -40s", "Requested: 11:32 PM – 11:35 PM (3m)"], true],
    ["the day it changes is named", log("10:00", "10:10"), {}, [600, 610], ["Date: Thu, Dec 17, 2026"], true],
    ["a sample day says so", log("10:00", "10:10"), { sample: true }, [600, 610], ["This day is sample data, not your own tracking: a request asks for time on a day you did not track."], true],
  ] as const)("%s", async (_what, gap, rule, [start, end], texts, sendable) => {
    renderForm(gap, LATER, rule);
    expect([valueOf("Start Time"), valueOf("End Time")]).toEqual([start, end]);
    for (const text of texts) expect(screen.getAllByText(text).length).toBeGreaterThan(0);
    await chooseTask("web", "des");
    expect(submitButton().hasAttribute("disabled")).toBe(!sendable);
  });

  // The fault this guards against: the form read "Original: 11:28 PM – 11:35 PM" and "7 minutes" for
  // the gap its row reads as "11:27 PM", "11:35 PM" and "8m 12s".
  it("reads the gap as its row in the log reads it", () => {
    const gap = { ...GAP, date: "2026-12-24", start: "23:27:30", end: "23:35:42", startISO: "2026-12-24T23:27:30Z", endISO: "2026-12-24T23:35:42Z", session: 492 };
    render(<ActivityLogTable logs={[gap]} zone="UTC" canEdit={false} pending={() => false} adjustable={() => false} onEdit={() => {}} />);
    const row = screen.getAllByRole("row")[1];
    const [start, end, session] = within(row).getAllByRole("cell").slice(1, 4).map((cell) => cell.textContent);
    expect([start, end, session]).toEqual(["11:27 PM", "11:35 PM", "8m 12s"]);
    cleanup();

    renderForm(gap, Date.parse("2026-12-25T09:00:00Z"));
    expect(screen.getByText(`Original: ${start} – ${end}`)).toBeInTheDocument();
    expect(screen.getByText(`Original Duration: ${session}`)).toBeInTheDocument();
    // What can be claimed of it is its whole minutes, so no request reaches into the tracked time around it.
    expect([valueOf("Start Time"), valueOf("End Time")]).toEqual([23 * 60 + 28, 23 * 60 + 35]);
    expect(screen.getByText("New Duration: 7m")).toBeInTheDocument();
    expect(screen.getByText("Change: -1m 12s")).toBeInTheDocument();
  });

  it("says at once when the end leaves the limit, and holds the start before the end", async () => {
    renderForm(log("10:00", "12:00"));
    expect(screen.getByText("Select project")).toBeInTheDocument();
    await chooseTask("web", "des");
    expect(submitButton()).toBeEnabled();
    await userEvent.click(screen.getByRole("button", { name: "End Time later" }));
    expect(valueOf("End Time")).toBe(620);
    expect(screen.getByText("✗ Not within limit")).toBeInTheDocument();
    expect(screen.getByText("Adjusted time block exceeds the allowed manual time limit of 15 minutes.")).toBeInTheDocument();
    expect(submitButton()).toBeDisabled();

    // The start cannot pass the end: it stops one minute before it, so the range never turns over.
    await typeTime("Start Time", "11:00");
    expect(valueOf("Start Time")).toBe(619);
    expect(screen.getByText("New Duration: 1m")).toBeInTheDocument();
    expect(screen.queryByText("Invalid range")).toBeNull();
  });

  it.each([
    // typed, the end it leaves (the gap is 11:32 – 11:35 PM), from the first
    ["11:34 PM", 23 * 60 + 34],
    ["2334", 23 * 60 + 34],
    ["11:50 PM", 23 * 60 + 35],
    ["11:32 PM", 23 * 60 + 33],
    ["soon", 23 * 60 + 35],
  ])("a typed end of %j leaves %i", async (typed, end) => {
    renderForm(log("23:31:20", "23:35:00"));
    await typeTime("End Time", typed);
    expect(valueOf("End Time")).toBe(end);
    expect(spin("End Time")).toHaveValue(new Intl.DateTimeFormat("en-US", { hour: "numeric", minute: "2-digit", timeZone: "UTC" }).format(Date.UTC(2000, 0, 1, 0, end)));
  });

  it("is filled and sent from the keyboard, and another project clears the task", async () => {
    const { sent, onSuccess } = renderForm();
    // Typed to 9:20 and stepped back down to the limit.
    await typeTime("End Time", "9:20");
    spin("End Time").focus();
    await userEvent.keyboard("{ArrowDown}");
    expect(screen.getByText("Requested: 9:00 AM – 9:15 AM (15m)")).toBeInTheDocument();

    const project = screen.getByRole("combobox", { name: "Project Name" });
    const task = screen.getByRole("combobox", { name: "Task Name" });
    project.focus();
    await userEvent.keyboard("{Enter}web{Enter}");
    expect(project).toHaveTextContent("Website");
    task.focus();
    await userEvent.keyboard("{ArrowDown}{ArrowDown}{Enter}");
    expect(task).toHaveTextContent("Design");
    project.focus();
    await userEvent.keyboard("mob{Enter}");
    expect(project).toHaveTextContent("Mobile App");
    expect(task).toHaveTextContent("Select task");
    expect(screen.getByRole("button", { name: "Submit Request" })).toBeDisabled();

    task.focus();
    await userEvent.keyboard("{Enter}{Enter}");
    expect(task).toHaveTextContent("Bug fixes");
    await userEvent.click(screen.getByRole("button", { name: "Submit Request" }));
    await vi.waitFor(() => expect(onSuccess).toHaveBeenCalled());
    expect(sent.at(-1)?.body).toMatchObject({ metadata: { projectName: "Mobile App", taskName: "Bug fixes", projectId: 2, taskId: 21 } });
  });

  it("keeps the stretch inside its gap and before now, and says what the requests list will say", async () => {
    // Today's gap of 4:07:20 – 4:09:40 PM, opened at 4:20 PM: its whole minutes are 4:08 – 4:09.
    const gap = {
      ...GAP,
      date: "2026-12-24",
      start: "16:07:20",
      end: "16:09:40",
      startISO: "2026-12-24T16:07:20Z",
      endISO: "2026-12-24T16:09:40Z",
    };
    const { sent, onSuccess } = renderForm(gap, Date.parse("2026-12-24T16:20:00Z"));
    expect(spin("Start Time")).toHaveAttribute("aria-valuenow", String(16 * 60 + 8));
    expect(spin("End Time")).toHaveAttribute("aria-valuenow", String(16 * 60 + 9));
    for (const [button, presses] of [["End Time later", 3], ["Start Time earlier", 2]] as const)
      for (let i = 0; i < presses; i++) await userEvent.click(screen.getByRole("button", { name: button }));
    spin("End Time").focus();
    await userEvent.keyboard("{PageUp}{End}{ArrowUp}");
    expect(spin("End Time")).toHaveAttribute("aria-valuenow", String(16 * 60 + 9));
    expect(spin("Start Time")).toHaveAttribute("aria-valuenow", String(16 * 60 + 8));
    expect(screen.getByRole("button", { name: "End Time later" })).toHaveAttribute("aria-disabled", "true");
    const said = "Requested: 4:08 PM – 4:09 PM (1m)";
    expect(screen.getByText(said)).toBeInTheDocument();
    expect(screen.getByText("✓ Within limits")).toBeInTheDocument();

    await chooseTask("web", "des");
    await userEvent.click(screen.getByRole("button", { name: "Submit Request" }));
    await vi.waitFor(() => expect(onSuccess).toHaveBeenCalled());
    const body = sent.at(-1)!.body as Record<string, unknown>;
    expect([body.startTime, body.endTime]).toEqual([Date.parse("2026-12-24T16:08:00Z") / 1000, Date.parse("2026-12-24T16:09:00Z") / 1000]);
    // The request as the list shows it, once the service has it.
    const row = requestRow(body, 0, "UTC");
    expect(`Requested: ${row.range} (${row.duration})`).toBe(said);
  });

  it.each([
    // gap (UTC, today), now, what the form says, the stretch it opens on, whether it can be sent
    ["16:07", "16:30", "16:20:30", "Untracked so far: 4:07 PM – 4:20 PM (13m)", [16 * 60 + 7, 16 * 60 + 20], true],
    ["16:07", "16:30", "16:07:40", "Untracked so far: none", [16 * 60 + 7, 16 * 60 + 7], false],
  ] as const)("a gap of %s – %s today, at %s, reads %j", async (from, to, now, text, [start, end], sendable) => {
    const gap = { ...GAP, date: "2026-12-24", start: from, end: to, startISO: `2026-12-24T${from}:00Z`, endISO: `2026-12-24T${to}:00Z` };
    renderForm(gap, Date.parse(`2026-12-24T${now}Z`));
    expect(screen.getByText(text)).toBeInTheDocument();
    expect([spin("Start Time"), spin("End Time")].map((s) => Number(s.getAttribute("aria-valuenow")))).toEqual([start, end]);
    await userEvent.click(screen.getByRole("button", { name: "End Time later" }));
    expect(Number(spin("End Time").getAttribute("aria-valuenow"))).toBe(end);
    await chooseTask("web", "des");
    expect(screen.getByRole("button", { name: "Submit Request" }).hasAttribute("disabled")).toBe(!sendable);
  });
});
