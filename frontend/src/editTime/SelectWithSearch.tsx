import { ChevronsUpDown } from "lucide-react";
import { useRef, useState } from "react";
import { useOutsideClose } from "../insights/ui/useOutsideClose";

/** A button with a searchable list; choosing the chosen option again clears it. */
export function SelectWithSearch({
  id,
  options,
  value,
  onChange,
  placeholder,
  searchPlaceholder,
  label = "Select with search",
}: {
  id: string;
  options: string[];
  value: string;
  onChange: (value: string) => void;
  placeholder: string;
  searchPlaceholder: string;
  label?: string;
}) {
  const [open, setOpen] = useState(false);
  const [search, setSearch] = useState("");
  const box = useRef<HTMLDivElement>(null);
  useOutsideClose(box, open, () => setOpen(false));
  const matching = options.filter((o) => o.toLowerCase().includes(search.toLowerCase()));
  return (
    <div className="relative" ref={box}>
      <button
        id={id}
        type="button"
        aria-haspopup="listbox"
        aria-expanded={open}
        aria-label={label}
        onClick={() => {
          setSearch("");
          setOpen(!open);
        }}
        className="flex w-full items-center justify-between rounded-md border px-3 py-2 text-left text-sm"
      >
        <span className={value ? "" : "text-gray-500"}>{value || placeholder}</span>
        <ChevronsUpDown className="h-4 w-4 text-gray-400" aria-hidden />
      </button>
      {open && (
        <div className="absolute z-50 mt-1 w-full rounded-md border bg-white p-1 shadow-lg">
          <input autoFocus value={search} onChange={(e) => setSearch(e.target.value)} placeholder={searchPlaceholder} className="mb-1 w-full rounded border px-2 py-1 text-sm" />
          <ul role="listbox" className="max-h-48 overflow-y-auto">
            {matching.length === 0 && <li className="px-2 py-1.5 text-sm text-gray-500">No options found.</li>}
            {matching.map((option) => (
              <li
                key={option}
                role="option"
                aria-selected={option === value}
                onClick={() => {
                  onChange(option === value ? "" : option);
                  setOpen(false);
                }}
                className={`cursor-pointer rounded px-2 py-1.5 text-sm hover:bg-gray-100 ${option === value ? "bg-gray-100 font-medium" : ""}`}
              >
                {option}
              </li>
            ))}
          </ul>
        </div>
      )}
    </div>
  );
}
