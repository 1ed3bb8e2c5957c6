import { CalendarDays } from "lucide-react";
import { useMemo, useState } from "react";
import { Combobox } from "../ui/Combobox";
import { Calendar, CalendarPopover } from "../ui/DatePicker";
import { monthDayYear } from "../insights/periods";
import { addDays, localDate, todayIn } from "../time/zonedTime";

/** The app or window whose screenshots are shown, picked as every other list of the screens is. */
export function AppFilter({ options, value, onChange }: { options: { id: string; name: string }[]; value: string; onChange: (id: string) => void }) {
  const listed = useMemo(() => options.map((o) => ({ value: o.id, label: o.name })), [options]);
  return (
    <div className="w-[200px]">
      <Combobox
        label="Filter by App"
        options={listed}
        value={value}
        onChange={onChange}
        placeholder="Filter by App"
        searchLabel="Search apps and websites"
        searchPlaceholder="Search apps & websites..."
        emptyText="No apps found"
        footer={`${options.length} apps available`}
      />
    </div>
  );
}

const PRESETS = [
  ["0", "Today"],
  ["-1", "Yesterday"],
  ["-3", "3 days ago"],
  ["-7", "1 week ago"],
] as const;

/** A day to show, picked in the calendar or counted back from today in `zone`, where the captures are grouped. */
export function DayFilter({ value, zone, onChange }: { value: string | null; zone: string; onChange: (day: string | null) => void }) {
  const [open, setOpen] = useState(false);
  return (
    <CalendarPopover
      open={open}
      onOpenChange={setOpen}
      align="end"
      trigger={
        <button type="button" className="flex items-center gap-1.5 rounded-md border px-3 py-1.5 text-sm">
          <CalendarDays className="h-4 w-4" aria-hidden />
          {value ? monthDayYear(value) : "Pick a date"}
        </button>
      }
    >
      <select
        aria-label="Select"
        value=""
        onChange={(e) => {
          onChange(addDays(todayIn(zone), Number(e.target.value)));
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
        today={new Date(`${todayIn(zone)}T12:00:00`)}
        selected={value ? new Date(`${value}T12:00:00`) : undefined}
        onSelect={(day: Date | undefined) => {
          onChange(day ? localDate(day) : null);
          setOpen(false);
        }}
      />
    </CalendarPopover>
  );
}
