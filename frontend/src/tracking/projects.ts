// The user's projects and their tasks as the service lists them.
import { z } from "../zod";
import { apiClient } from "../api/apiClient";
import { fetchWithCache } from "../api/cache";

const taskSchema = z.object({
  id: z.number(),
  taskName: z.string(),
  timeSpent: z.catch(z.optional(z.number()), undefined),
});
const projectSchema = z.object({
  id: z.number(),
  projectName: z.string(),
  isArchived: z.catch(z.optional(z.boolean()), undefined),
  // A task the page cannot read is left out rather than the whole project.
  tasks: z.pipe(
    z.catch(z.optional(z.array(z.catch(z.nullable(taskSchema), null))), undefined),
    z.transform((tasks) => (tasks ?? []).filter((t) => t !== null)),
  ),
});
const projectsReplySchema = z.object({
  projects: z.pipe(
    z.catch(z.optional(z.array(z.catch(z.nullable(projectSchema), null))), undefined),
    z.transform((projects) => (projects ?? []).filter((p) => p !== null)),
  ),
});

export type Project = z.infer<typeof projectSchema>;
export type Task = Project["tasks"][number];

/** A task of an active project, with that project. */
export interface AssignedTask extends Task {
  projectName: string;
  project: Project;
}

export async function fetchProjects(userId: string): Promise<{ projects: Project[]; fromCache: boolean }> {
  const reply = await fetchWithCache<unknown>("projects", () => apiClient.get("/organisation/projects/currentUser"), {
    userId,
  });
  const parsed = projectsReplySchema.safeParse(reply.data ?? {});
  if (!parsed.success) throw new Error("Failed to fetch projects");
  return { projects: parsed.data.projects, fromCache: reply.source === "cache" };
}

/** Active projects first, archived ones after, each group in the order received. */
export function activeFirst(projects: Project[]): Project[] {
  return [...projects.filter((p) => !p.isArchived), ...projects.filter((p) => p.isArchived)];
}

export function assignedTasks(projects: Project[]): AssignedTask[] {
  return projects
    .filter((p) => !p.isArchived)
    .flatMap((project) => project.tasks.map((task) => ({ ...task, projectName: project.projectName, project })));
}

/**
 * The projects a search leaves: a project whose name matches keeps all its
 * tasks, one with matching tasks keeps only those, the rest are hidden.
 */
export function searchProjects(projects: Project[], text: string): Project[] {
  const needle = text.trim().toLowerCase();
  if (!needle) return projects;
  return projects.flatMap((project) => {
    const names = lowerCaseNames(project);
    if (names.project.includes(needle)) return [project];
    const tasks = project.tasks.filter((_, index) => names.tasks[index].includes(needle));
    return tasks.length ? [{ ...project, tasks }] : [];
  });
}

// Each project's names in lower case, made once rather than at every key
// typed into the search: a long list is searched many times over.
const lowerCased = new WeakMap<Project, { project: string; tasks: string[] }>();

function lowerCaseNames(project: Project): { project: string; tasks: string[] } {
  let names = lowerCased.get(project);
  if (!names) {
    names = { project: project.projectName.toLowerCase(), tasks: project.tasks.map((t) => t.taskName.toLowerCase()) };
    lowerCased.set(project, names);
  }
  return names;
}

export type SortOrder = "none" | "asc" | "desc";

export function sortByName<T>(items: T[], order: SortOrder, name: (item: T) => string): T[] {
  if (order === "none") return items;
  const sorted = [...items].sort((a, b) => name(a).localeCompare(name(b)));
  return order === "asc" ? sorted : sorted.reverse();
}
