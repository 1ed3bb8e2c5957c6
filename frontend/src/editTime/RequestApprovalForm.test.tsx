import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { fakeHttp } from "../../test/http";
import { RequestApprovalForm } from "./RequestApprovalForm";

const GAP = { date: "2026-12-17", start: "09:00", end: "09:45", project: "Untracked Time", editable: true };
const PROJECTS = [
  { projectName: "Website", projectId: 1, tasks: [{ taskName: "Design", taskId: 11 }] },
  { projectName: "Mobile App", projectId: 2, tasks: [{ taskName: "Bug fixes", taskId: 21 }] },
];

function renderForm() {
  const sent = fakeHttp(() => ({ status: 201, data: {} }));
  const onSuccess = vi.fn();
  vi.spyOn(console, "log").mockImplementation(() => {});
  render(<RequestApprovalForm log={GAP} limit={15} setting="BELOW_15_MIN" zone="UTC" projects={PROJECTS} onSuccess={onSuccess} onClose={() => {}} />);
  return { sent, onSuccess };
}

describe("RequestApprovalForm", () => {
  it("opens on the gap's own start and end", () => {
    renderForm();
    expect(screen.getByText("New Duration: 45 minutes")).toBeInTheDocument();
    expect(screen.getByText("Change: 0 minutes")).toBeInTheDocument();
    expect(screen.getByRole("spinbutton", { name: "Start Time" })).toHaveAttribute("aria-valuenow", String(9 * 60));
    expect(screen.getByRole("spinbutton", { name: "End Time" })).toHaveAttribute("aria-valuenow", String(9 * 60 + 45));
    expect(screen.getByText("✗ Not within limit")).toBeInTheDocument();
  });

  it("is filled and sent from the keyboard, and another project clears the task", async () => {
    const { sent, onSuccess } = renderForm();
    screen.getByRole("spinbutton", { name: "End Time" }).focus();
    for (let i = 0; i < 6; i++) await userEvent.keyboard("{ArrowDown}");
    expect(screen.getByText("New Duration: 15 minutes")).toBeInTheDocument();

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
});
