/** A task row's button: "Selected" and disabled for the active task, else "Select" (full strength while the row is hovered). */
export function SelectButton({ active, label, onSelect }: { active: boolean; label: string; onSelect: () => void }) {
  return (
    <button
      type="button"
      disabled={active}
      aria-label={active ? `${label} selected` : `Select ${label}`}
      onClick={onSelect}
      className={`shrink-0 rounded-md px-2 py-1 text-xs ${active ? "bg-gray-200 text-gray-600" : "bg-[hsl(var(--primary))] text-white opacity-40 group-hover:opacity-100 focus:opacity-100"}`}
    >
      {active ? "Selected" : "Select"}
    </button>
  );
}
