import { CalendarDays } from "lucide-react";
import { useRef, useState, type ReactNode } from "react";
import { Calendar, CalendarPopover } from "../ui/DatePicker";
import { longDate } from "../insights/periods";
import { useOutsideClose } from "../insights/ui/useOutsideClose";
import { localDate } from "../insights/zonedTime";

function Popover({ button, children, open, setOpen, width }: { button: ReactNode; children: ReactNode; open: boolean; setOpen: (open: boolean) => void; width: number }) {
  const box = useRef<HTMLDivElement>(null);
  useOutsideClose(box, open, () => setOpen(false));
  return (
    <div className="relative" ref={box}>
      {button}
      {open && (
        <div className="absolute right-0 top-full z-30 mt-1 rounded-md border bg-white p-2 shadow-lg" style={{ width }}>
          {children}
        </div>
      )}
    </div>
  );
}

export function AppFilter({ options, value, onChange }: { options: { id: string; name: string }[]; value: string; onChange: (id: string) => void }) {
  const [open, setOpen] = useState(false);
  const [search, setSearch] = useState("");
  const matching = options.filter((o) => o.name.toLowerCase().includes(search.toLowerCase()));
  return (
    <Popover
      open={open}
      setOpen={setOpen}
      width={250}
      button={
        <button
          type="button"
          onClick={() => {
            setSearch("");
            setOpen(!open);
          }}
          className="w-[200px] truncate rounded-md border px-3 py-1.5 text-left text-sm"
        >
          {options.find((o) => o.id === value)?.name ?? "Filter by App"}
        </button>
      }
    >
      <input autoFocus value={search} onChange={(e) => setSearch(e.target.value)} placeholder="Search apps & websites..." className="mb-1 w-full rounded border px-2 py-1 text-sm" />
      <div className="max-h-60 overflow-y-auto">
        {matching.length === 0 && <p className="px-2 py-1.5 text-sm text-gray-500">No apps found</p>}
        {matching.map((o) => (
          <button
            key={o.id}
            type="button"
            onClick={() => {
              onChange(o.id);
              setSearch("");
              setOpen(false);
            }}
            className={`block w-full truncate rounded px-2 py-1.5 text-left text-sm hover:bg-gray-100 ${o.id === value ? "bg-blue-50 font-medium" : ""}`}
          >
            {o.name}
          </button>
        ))}
      </div>
      <p className="mt-1 border-t pt-1 text-xs text-gray-500">{`${options.length} apps available`}</p>
    </Popover>
  );
}

const PRESETS = [
  ["0", "Today"],
  ["-1", "Yesterday"],
  ["-3", "3 days ago"],
  ["-7", "1 week ago"],
] as const;

export function DayFilter({ value, onChange }: { value: string | null; onChange: (day: string | null) => void }) {
  const [open, setOpen] = useState(false);
  return (
    <CalendarPopover
      open={open}
      onOpenChange={setOpen}
      align="end"
      trigger={
        <button type="button" className="flex items-center gap-1.5 rounded-md border px-3 py-1.5 text-sm">
          <CalendarDays className="h-4 w-4" aria-hidden />
          {value ? longDate(value) : "Pick a date"}
        </button>
      }
    >
      <select
        aria-label="Select"
        value=""
        onChange={(e) => {
          onChange(localDate(new Date(Date.now() + Number(e.target.value) * 86_400_000)));
          setOpen(false);
        }}
        className="mb-2 w-full rounded-md border px-2 py-1 text-sm"
      >
        <option value="" disabled>
          Select
        </option>
        {PRESETS.map(([offset, label]) => (
          <option key={offset} value={offset}>
            {label}
          </option>
        ))}
      </select>
      <Calendar
        mode="single"
        selected={value ? new Date(`${value}T12:00:00`) : undefined}
        onSelect={(day: Date | undefined) => {
          onChange(day ? localDate(day) : null);
          setOpen(false);
        }}
      />
    </CalendarPopover>
  );
}
