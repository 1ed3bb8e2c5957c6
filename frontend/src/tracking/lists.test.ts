import { describe, expect, it } from "vitest";
import { installFakeBridge } from "../../test/fakeBridge";
import { fakeHttp } from "../../test/http";
import { fetchBreakItems } from "./breakItems";
import { fetchProjects } from "./projects";

function serve(data: unknown) {
  installFakeBridge();
  fakeHttp(() => ({ status: 200, data }));
}

const task = { id: 11, taskName: "Layout", timeSpent: 90 };
const project = { id: 1, projectName: "Website", tasks: [task] };

// The service's lists are read leniently: a part the page cannot read is left
// out or takes its default, and the rest of the reply still shows.
describe("the service's lists as the page reads them", () => {
  it.each<[string, unknown, unknown[]]>([
    ["a whole reply", { projects: [project, { ...project, id: 2, isArchived: true }] }, [project, { ...project, id: 2, isArchived: true }]],
    ["no reply body", null, []],
    ["no list", {}, []],
    ["a list of another type", { projects: "none" }, []],
    ["an unreadable project", { projects: [{ id: "1", projectName: "Website" }, null, project] }, [project]],
    ["no tasks", { projects: [{ id: 1, projectName: "Website" }] }, [{ id: 1, projectName: "Website", tasks: [] }]],
    ["tasks of another type", { projects: [{ ...project, tasks: {} }] }, [{ ...project, tasks: [] }]],
    ["an unreadable task", { projects: [{ ...project, tasks: [{ id: 12 }, null, task] }] }, [project]],
    [
      "fields of another type",
      { projects: [{ ...project, isArchived: "yes", tasks: [{ ...task, timeSpent: "1h" }] }] },
      [{ ...project, isArchived: undefined, tasks: [{ ...task, timeSpent: undefined }] }],
    ],
  ])("projects: %s", async (_name, data, expected) => {
    serve(data);
    const { projects } = await fetchProjects("42");
    expect(projects).toStrictEqual(expected);
  });

  it.each<[string, unknown, unknown[]]>([
    [
      "a whole reply",
      { activeBreaks: [{ name: "Lunch", breakLength: 30 }, { name: "Stretch", breakLength: 0.5 }] },
      [
        { label: "Lunch", duration: 1800, icon: "🍔" },
        { label: "Stretch", duration: 30, icon: "" },
      ],
    ],
    ["no list", {}, []],
    ["a list of another type", { activeBreaks: "Lunch" }, []],
    ["a negative length", { activeBreaks: [{ name: "Lunch", breakLength: -5 }] }, []],
  ])("breaks: %s", async (_name, data, expected) => {
    serve(data);
    await expect(fetchBreakItems("42")).resolves.toStrictEqual(expected);
  });

  it("refuses a breaks reply that is not a record", async () => {
    serve("Lunch");
    await expect(fetchBreakItems("42")).rejects.toThrow("Failed to fetch breaks.");
  });
});
