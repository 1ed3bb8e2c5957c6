/**
 * A task row's button: "Selected" for the active task, else "Select", outlined
 * and readable at rest (a pale one looked disabled). The active one is marked
 * disabled rather than made so: a disabled button would drop the keyboard
 * focus the moment its press chose the task.
 */
export function SelectButton({ id, active, label, onSelect }: { id?: string; active: boolean; label: string; onSelect: () => void }) {
  return (
    <button
      id={id}
      type="button"
      aria-disabled={active}
      aria-label={active ? `${label} selected` : `Select ${label}`}
      onClick={() => !active && onSelect()}
      className={`shrink-0 rounded-md px-2 py-1 text-xs ${active ? "cursor-default bg-gray-200 text-gray-600" : "border border-gray-500 bg-white text-gray-900 group-hover:border-gray-900 group-hover:bg-gray-900 group-hover:text-white focus:bg-gray-900 focus:text-white"}`}
    >
      {active ? "Selected" : "Select"}
    </button>
  );
}
