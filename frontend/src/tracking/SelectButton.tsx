/** A task row's button: "Selected" and disabled for the active task, else "Select", outlined and readable at rest (a pale one looked disabled). */
export function SelectButton({ active, label, onSelect }: { active: boolean; label: string; onSelect: () => void }) {
  return (
    <button
      type="button"
      disabled={active}
      aria-label={active ? `${label} selected` : `Select ${label}`}
      onClick={onSelect}
      className={`shrink-0 rounded-md px-2 py-1 text-xs ${active ? "bg-gray-200 text-gray-600" : "border border-gray-500 bg-white text-gray-900 group-hover:border-gray-900 group-hover:bg-gray-900 group-hover:text-white focus:bg-gray-900 focus:text-white"}`}
    >
      {active ? "Selected" : "Select"}
    </button>
  );
}
