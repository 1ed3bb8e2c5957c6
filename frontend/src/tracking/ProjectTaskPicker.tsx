// Search, projects table and tasks table. Choosing a task makes it the
// active task that the tracking panel starts.
import { useAtom, useAtomValue } from "jotai";
import { ArrowDown, ArrowUp, ChevronRight, Search } from "lucide-react";
import { useCallback, useDeferredValue, useEffect, useId, useMemo, useState, type KeyboardEvent } from "react";
import { toast } from "../notify/toast";
import { errorText } from "../bridge/bridge";
import { replyTooLarge } from "../api/replySize";
import { activeTaskState, trackingStatusAtom, userState } from "../state/atoms";
import { timeSpentText, truncate } from "./format";
import { LoadFailure } from "../ui/LoadFailure";
import { SelectButton } from "./SelectButton";
import { WindowedList } from "../ui/WindowedList";
import {
  activeFirst,
  assignedTasks,
  fetchProjects,
  searchProjects,
  sortByName,
  type AssignedTask,
  type Project,
  type SortOrder,
  type Task,
} from "./projects";
import { useLatestRequest } from "../ui/useLatestRequest";
import { useRefreshWhileTracking } from "../ui/useRefreshWhileTracking";

const FETCH_FAILED = "Failed to fetch projects";
// The lists' rows keep one height each, so only those in view are drawn.
const PROJECT_ROW_HEIGHT = 36;
const TASK_ROW_HEIGHT = 44;
const LIST_HEIGHT = 320;

function SortHeader({ title, order, onToggle }: { title: string; order: SortOrder; onToggle: () => void }) {
  return (
    <button type="button" onClick={onToggle} className="flex items-center gap-1 font-semibold" aria-label={`Sort ${title}`}>
      {title}
      {order === "asc" ? <ArrowUp className="h-3 w-3" aria-hidden /> : <ArrowDown className="h-3 w-3" aria-hidden />}
    </button>
  );
}

const nextOrder = (order: SortOrder): SortOrder => (order === "asc" ? "desc" : "asc");

interface Props {
  /** The assigned tasks: null while the projects load, "failed" when they could not be. */
  onTasksExtracted: (tasks: AssignedTask[] | null | "failed") => void;
  onBlocked: (message: string) => void;
}

export function ProjectTaskPicker({ onTasksExtracted, onBlocked }: Props) {
  const userId = String(useAtomValue(userState).userId ?? "");
  const status = useAtomValue(trackingStatusAtom);
  const [activeTask, setActiveTask] = useAtom(activeTaskState);
  const [projects, setProjects] = useState<Project[]>([]);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const [chosenId, setChosenId] = useState<number | null>(null);
  const [search, setSearch] = useState("");
  // The lists follow the typed text when the page has time: typing stays
  // quick while a long list is searched.
  const query = useDeferredValue(search);
  // The search text at the user's last click on a project: that click wins over the search's own pick.
  const [clickedAt, setClickedAt] = useState<string | null>(null);
  const [projectOrder, setProjectOrder] = useState<SortOrder>("none");
  const [taskOrder, setTaskOrder] = useState<SortOrder>("none");
  const [attempt, setAttempt] = useState(0);
  const requests = useLatestRequest();

  useEffect(() => {
    onTasksExtracted(null);
    if (!userId) return;
    const isLatest = requests.begin();
    fetchProjects(userId).then(
      ({ projects: loaded }) => {
        if (!isLatest()) return;
        const listed = activeFirst(loaded);
        setProjects(listed);
        setChosenId(listed[0]?.id ?? null);
        setLoading(false);
        onTasksExtracted(assignedTasks(listed));
      },
      (cause) => {
        console.error("❌ Loading the projects failed:", errorText(cause));
        if (!isLatest()) return;
        const tooLarge = replyTooLarge(cause);
        const shown = tooLarge ? `${FETCH_FAILED}: ${tooLarge.message}` : FETCH_FAILED;
        toast.error(shown);
        setError(shown);
        setLoading(false);
        onTasksExtracted("failed");
      },
    );
    return requests.cancel;
  }, [userId, onTasksExtracted, attempt, requests]);

  // The tasks' time spent grows as the service receives the tracked work: fetched again behind the
  // lists, which keep their choice; a failure keeps what is shown.
  const refreshes = useLatestRequest();
  const refreshTimes = useCallback(() => {
    if (!userId) return;
    const isLatest = refreshes.begin();
    fetchProjects(userId).then(
      ({ projects: loaded }) => isLatest() && setProjects(activeFirst(loaded)),
      (cause) => console.error("❌ Refreshing the projects failed:", errorText(cause)),
    );
  }, [userId, refreshes]);
  useRefreshWhileTracking(refreshTimes, status !== "notTracking");

  const listed = useMemo(
    () => sortByName(searchProjects(projects, query), projectOrder, (p) => p.projectName),
    [projects, query, projectOrder],
  );
  // While searching, the first project with a matching task is the one shown.
  const searchPick = useMemo(() => {
    const needle = query.trim().toLowerCase();
    if (!needle) return null;
    return listed.find((p) => p.tasks.some((t) => t.taskName.toLowerCase().includes(needle)))?.id ?? null;
  }, [listed, query]);
  // The tasks the search field's arrows step through, project after project as listed.
  const candidates = useMemo(
    () =>
      listed
        .filter((p) => !p.isArchived)
        .flatMap((project) => sortByName(project.tasks, taskOrder, (t) => t.taskName).map((task) => ({ project, task }))),
    [listed, taskOrder],
  );
  const [marked, setMarked] = useState(-1);
  const markedTask = candidates[marked] ?? null;
  const selected =
    markedTask?.project ?? listed.find((p) => p.id === (clickedAt !== query ? (searchPick ?? chosenId) : chosenId)) ?? null;
  const tasks = selected ? sortByName(selected.tasks, taskOrder, (t) => t.taskName) : [];
  const markedRow = markedTask && markedTask.project.id === selected?.id ? tasks.findIndex((t) => t.id === markedTask.task.id) : -1;
  const listId = useId();
  const selectId = (taskId: number) => `${listId}-select-${taskId}`;

  const blocked = () => {
    if (status === "notTracking") return false;
    onBlocked("Please stop tracking before switching projects or tasks.");
    return true;
  };
  const choose = (project: Project, task: Task) => {
    if (blocked()) return;
    setActiveTask({ taskName: task.taskName, taskId: task.id, projectName: project.projectName, projectId: project.id });
  };

  // The search field works as the screens' other lists do: the arrows mark a
  // task (its project is shown), Enter selects the marked one or, with none
  // marked, the first that matches, and Escape clears the search.
  const onSearchKey = (event: KeyboardEvent<HTMLInputElement>) => {
    const step = (to: number) => {
      if (candidates.length === 0) return;
      const next = Math.max(0, Math.min(candidates.length - 1, to));
      setMarked(next);
      document.getElementById(selectId(candidates[next].task.id))?.scrollIntoView?.({ block: "nearest" });
    };
    const keys: Record<string, () => void> = {
      ArrowDown: () => step(marked + 1),
      ArrowUp: () => step(marked - 1),
      Enter: () => {
        const pick = markedTask ?? (search.trim() ? candidates[0] : undefined);
        if (pick) choose(pick.project, pick.task);
      },
      Escape: () => {
        setSearch("");
        setMarked(-1);
      },
    };
    const key = keys[event.key];
    // An Escape with nothing to clear is left to whatever holds the field.
    if (!key || (event.key === "Escape" && !search && marked < 0)) return;
    event.preventDefault();
    key();
  };

  return (
    <div className="flex flex-col gap-3 rounded-xl border p-4">
      <label className="flex flex-col gap-1 text-sm font-medium">
        Search for Projects &amp; Tasks
        <span className="flex items-center gap-2 rounded-md border px-2 py-1.5 focus-within:outline-2 focus-within:outline-offset-1">
          <Search className="h-4 w-4 text-gray-400" aria-hidden />
          <input
            role="combobox"
            aria-autocomplete="list"
            aria-expanded={candidates.length > 0}
            aria-controls={listId}
            aria-activedescendant={markedTask ? selectId(markedTask.task.id) : undefined}
            value={search}
            onChange={(event) => {
              setSearch(event.target.value);
              setMarked(-1);
            }}
            onKeyDown={onSearchKey}
            placeholder="Search projects and tasks here"
            className="w-full bg-transparent text-sm font-normal outline-none"
          />
        </span>
      </label>
      {loading ? (
        <p className="text-sm text-gray-500">Loading projects...</p>
      ) : error ? (
        <LoadFailure
          message={error}
          onRetry={() => {
            setLoading(true);
            setError(null);
            setAttempt((n) => n + 1);
          }}
        />
      ) : (
        <div className="flex min-h-64 gap-3 text-sm">
          <div className="w-2/5 min-w-0 rounded-md border">
            <div className="border-b bg-gray-50 px-3 py-2">
              <SortHeader title="Projects" order={projectOrder} onToggle={() => setProjectOrder(nextOrder(projectOrder))} />
            </div>
            {listed.length === 0 ? (
              <p className="p-3 text-gray-500">No projects found.</p>
            ) : (
              <WindowedList
                aria-label="Projects"
                count={listed.length}
                rowHeight={PROJECT_ROW_HEIGHT}
                maxHeight={LIST_HEIGHT}
                renderRow={(index, style) => {
                  const project = listed[index];
                  const isSelected = project.id === selected?.id;
                  return (
                    <li key={project.id} style={style}>
                      <button
                        type="button"
                        title={project.projectName}
                        aria-current={isSelected ? "true" : undefined}
                        onClick={() => {
                          if (blocked()) return;
                          setChosenId(project.id);
                          setClickedAt(query);
                          setMarked(-1);
                        }}
                        className={`flex h-full w-full items-center justify-between gap-2 px-3 text-left hover:bg-gray-50 ${isSelected ? "bg-blue-50 font-medium" : ""}`}
                      >
                        <bdi className="truncate">{truncate(project.projectName, 35)}</bdi>
                        {isSelected && <ChevronRight className="h-4 w-4 shrink-0" aria-hidden />}
                      </button>
                    </li>
                  );
                }}
              />
            )}
          </div>
          <div className="w-3/5 min-w-0 rounded-md border">
            <div className="border-b bg-gray-50 px-3 py-2">
              <SortHeader title="Tasks" order={taskOrder} onToggle={() => setTaskOrder(nextOrder(taskOrder))} />
            </div>
            {tasks.length === 0 ? (
              <p className="p-3 text-gray-500">No tasks found.</p>
            ) : (
              <WindowedList
                id={listId}
                aria-label="Tasks"
                count={tasks.length}
                rowHeight={TASK_ROW_HEIGHT}
                maxHeight={LIST_HEIGHT}
                // A new project's tasks start from the top, or at the task the arrows marked.
                key={selected?.id}
                revealIndex={markedRow}
                renderRow={(index, style) => {
                  const task = tasks[index];
                  const isActive =
                    activeTask?.taskName === task.taskName && activeTask?.projectName === selected?.projectName;
                  return (
                    <li
                      key={task.id}
                      style={style}
                      className={`group flex items-center gap-2 px-3 ${isActive ? "bg-blue-50" : "hover:bg-gray-50"} ${
                        markedTask?.task.id === task.id && markedTask.project.id === selected?.id ? "outline-2 -outline-offset-2" : ""
                      }`}
                    >
                      <bdi className="min-w-0 flex-1 truncate" title={task.taskName}>
                        {truncate(task.taskName, 35, 30)}
                      </bdi>
                      {timeSpentText(task.timeSpent) && (
                        <span className="shrink-0 text-xs text-gray-600" aria-label={`Time spent: ${timeSpentText(task.timeSpent)}`} title="Time spent">
                          {timeSpentText(task.timeSpent)}
                        </span>
                      )}
                      {selected?.isArchived ? (
                        // An archived project is listed for reference; its tasks cannot be tracked.
                        <span className="shrink-0 rounded-md bg-gray-100 px-2 py-1 text-xs text-gray-700">Archived</span>
                      ) : (
                      <SelectButton
                        id={selectId(task.id)}
                        active={isActive}
                        label={task.taskName}
                        onSelect={() => selected && choose(selected, task)}
                      />
                      )}
                    </li>
                  );
                }}
              />
            )}
          </div>
        </div>
      )}
    </div>
  );
}
