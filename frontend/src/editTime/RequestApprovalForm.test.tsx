import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { fakeHttp } from "../../test/http";
import { requestRow } from "../requests/requestRows";
import { RequestApprovalForm } from "./RequestApprovalForm";
import type { ActivityLog } from "./timeline";

const GAP = { date: "2026-12-17", start: "09:00", end: "09:45", project: "Untracked Time", editable: true };
const PROJECTS = [
  { projectName: "Website", projectId: 1, tasks: [{ taskName: "Design", taskId: 11 }] },
  { projectName: "Mobile App", projectId: 2, tasks: [{ taskName: "Bug fixes", taskId: 21 }] },
];
const LATER = Date.parse("2026-12-24T12:00:00Z");

function renderForm(log: ActivityLog = GAP, now = LATER) {
  const sent = fakeHttp(() => ({ status: 201, data: {} }));
  const onSuccess = vi.fn();
  vi.spyOn(console, "log").mockImplementation(() => {});
  render(<RequestApprovalForm log={log} limit={15} setting="BELOW_15_MIN" zone="UTC" projects={PROJECTS} onSuccess={onSuccess} onClose={() => {}} now={now} />);
  return { sent, onSuccess };
}

const spin = (name: string) => screen.getByRole("spinbutton", { name });

async function chooseTask(project: string, task: string) {
  screen.getByRole("combobox", { name: "Project Name" }).focus();
  await userEvent.keyboard(`{Enter}${project}{Enter}`);
  screen.getByRole("combobox", { name: "Task Name" }).focus();
  await userEvent.keyboard(`{Enter}${task}{Enter}`);
}

describe("RequestApprovalForm", () => {
  it("opens on the gap's own start and end", () => {
    renderForm();
    expect(screen.getByText("Untracked time: 9:00 AM – 9:45 AM (45m)")).toBeInTheDocument();
    expect(screen.getByText("Requested: 9:00 AM – 9:45 AM (45m)")).toBeInTheDocument();
    expect(spin("Start Time")).toHaveAttribute("aria-valuenow", String(9 * 60));
    expect(spin("End Time")).toHaveAttribute("aria-valuenow", String(9 * 60 + 45));
    expect(screen.getByText("✗ Not within limit")).toBeInTheDocument();
  });

  it("is filled and sent from the keyboard, and another project clears the task", async () => {
    const { sent, onSuccess } = renderForm();
    spin("End Time").focus();
    for (let i = 0; i < 6; i++) await userEvent.keyboard("{ArrowDown}");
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
