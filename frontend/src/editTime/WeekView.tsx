import { clock24, parseInstant } from "../time/zonedTime";
import { formatDay } from "../format/dates";
import { formatDuration } from "../format/duration";
import { monthDay } from "../insights/periods";
import type { Selection, WeekDay } from "./timeline";
import { typeClass, typeStyle } from "./timeTypes";

/** "Mon" in the user's locale. */
const weekday = (date: string) => formatDay(date, "weekday");

/** One column per day with a bar per kind of time; a click filters the table to that stretch. */
export function WeekView({
  days,
  zone,
  selected,
  onSelect,
}: {
  days: WeekDay[];
  zone: string;
  selected: string | null;
  onSelect: (key: string | null, selection: Selection | null) => void;
}) {
  if (days.length === 0) return <p className="text-sm text-gray-500">No data found</p>;
  return (
    <div className="overflow-x-auto">
      <div className="grid min-w-[768px] gap-2" style={{ gridTemplateColumns: `repeat(${days.length}, minmax(0, 1fr))` }}>
        {days.map((day) => (
          <div key={day.date} className="flex flex-col gap-2 rounded-lg border p-2">
            <div className="text-center text-xs">
              <div className="font-semibold">{weekday(day.date)}</div>
              <div className="text-gray-500">{monthDay(day.date)}</div>
            </div>
            <div className="flex h-6 gap-[0.2%]">
              {day.categories
                .filter((c) => c.seconds > 0)
                .map((c) => {
                  const key = `${day.date}|${c.type}`;
                  const start = parseInstant(c.firstStartISO);
                  const end = parseInstant(c.lastEndISO);
                  return (
                    <button
                      key={c.type}
                      type="button"
                      aria-pressed={selected === key}
                      aria-label={`${c.type} on ${formatDay(day.date)}`}
                      title={`${c.type}: ${formatDuration(c.seconds)} (${weekday(day.date)}) - ${zone}`}
                      onClick={() =>
                        selected === key
                          ? onSelect(null, null)
                          : onSelect(key, start !== null && end !== null ? { date: day.date, start: clock24(start, zone, true), end: clock24(end, zone, true) } : null)
                      }
                      className={`h-full rounded-md ${typeClass(c.type)} ${selected === key ? "ring-2 ring-blue-500" : ""}`}
                      style={{ ...typeStyle(c.type), width: `${(c.seconds / day.totalSeconds) * 100}%` }}
                    />
                  );
                })}
            </div>
          </div>
        ))}
      </div>
    </div>
  );
}
