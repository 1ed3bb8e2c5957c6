import { useEffect, useState } from "react";
import { TimeStepper } from "../ui/TimeStepper";
import { Switch } from "./Switch";
import { DAY_NUMBERS, loadReminder, readIdleMinutes, saveReminder, type ReminderForm, type Time } from "./preferences";

const DAYS = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"];

/** A reminder time, read and stepped as the other times of the screens (12-hour, a quarter hour at a step). */
function TimeField({ label, value, onChange }: { label: string; value: Time; onChange: (time: Time) => void }) {
  return (
    <div>
      <p className="mb-1 text-sm font-medium" aria-hidden>
        {label}
      </p>
      <TimeStepper
        label={label}
        step={15}
        value={value.hour * 60 + value.minute}
        onChange={(minutes) => onChange({ hour: Math.floor(minutes / 60), minute: minutes % 60 })}
      />
    </div>
  );
}

/**
 * The time-track reminder; every change is stored at once, and so is the
 * record as first shown. The screen mounts it anew when the weekly off days
 * change, so they are taken out of the stored days again.
 */
export function ReminderSection({ weeklyOff }: { weeklyOff: string[] }) {
  const [form, setForm] = useState<ReminderForm>(() => loadReminder(offDayNumbers(weeklyOff)));
  const [firstShown] = useState(form);
  // The field's own text, so a person can clear it while typing; only a valid number is stored.
  const [idleText, setIdleText] = useState(String(form.idleMins));
  const idle = readIdleMinutes(idleText);
  useEffect(() => saveReminder(firstShown), [firstShown]);

  const update = (next: ReminderForm) => {
    setForm(next);
    saveReminder(next);
  };
  const toggleDay = (day: string) =>
    update({ ...form, days: form.days.includes(day) ? form.days.filter((d) => d !== day) : [...form.days, day] });

  return (
    <div className="space-y-4">
      <div className="flex items-center justify-between">
        <label htmlFor="reminder-enabled" className="text-sm font-medium">
          Remind me to track time
        </label>
        <Switch id="reminder-enabled" checked={form.enabled} onChange={(enabled) => update({ ...form, enabled })} />
      </div>
      <div className="flex gap-2">
        {DAYS.map((label, index) => {
          const day = String(index);
          const offName = weeklyOff.find((name) => DAY_NUMBERS[name] === day);
          return (
            <button
              key={day}
              type="button"
              aria-pressed={form.days.includes(day)}
              disabled={offName !== undefined}
              title={offName !== undefined ? `${offName} is a weekly off day` : undefined}
              onClick={() => toggleDay(day)}
              className={`h-9 w-11 rounded-md border text-sm disabled:cursor-not-allowed disabled:text-gray-400 disabled:line-through ${
                form.days.includes(day) ? "bg-[hsl(var(--primary))] text-white" : ""
              }`}
            >
              {label}
            </button>
          );
        })}
      </div>
      <div className="flex gap-6">
        <TimeField label="From" value={form.from} onChange={(from) => update({ ...form, from })} />
        <TimeField label="To" value={form.to} onChange={(to) => update({ ...form, to })} />
      </div>
      <div className="text-sm">
        <div className="flex items-center gap-2">
          <label htmlFor="reminder-idle">If I haven't tracked time in</label>
          <input
            id="reminder-idle"
            type="number"
            min={1}
            max={60}
            step={1}
            value={idleText}
            aria-invalid={"problem" in idle}
            aria-describedby={"problem" in idle ? "reminder-idle-problem" : undefined}
            onChange={(event) => {
              setIdleText(event.target.value);
              const read = readIdleMinutes(event.target.value);
              if ("minutes" in read) update({ ...form, idleMins: read.minutes });
            }}
            className="w-16 rounded-md border px-2 py-1 aria-[invalid=true]:border-red-600"
          />
          <span>mins</span>
        </div>
        {"problem" in idle && (
          <p id="reminder-idle-problem" role="alert" className="mt-1 text-red-700">
            {idle.problem}
          </p>
        )}
      </div>
    </div>
  );
}

function offDayNumbers(weeklyOff: string[]): string[] {
  return weeklyOff.map((name) => DAY_NUMBERS[name]).filter((day): day is string => day !== undefined);
}
