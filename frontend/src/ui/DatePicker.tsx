// The one date picker of the screens: a calendar in a popover, which closes
// on Escape, on a click outside and after a pick, and gives the focus back
// to its button.
import * as Popover from "@radix-ui/react-popover";
import { CalendarDays } from "lucide-react";
import type { ReactNode } from "react";
import { DayPicker, type DayPickerProps } from "react-day-picker";
import "react-day-picker/style.css";
import { formatDay } from "../format/dates";
import { localDate } from "../insights/zonedTime";

/** A popover holding a calendar under its trigger (the trigger is passed as the only child of `trigger`). */
export function CalendarPopover({
  open,
  onOpenChange,
  trigger,
  children,
  align = "start",
  label = "Choose a date",
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  trigger: ReactNode;
  children: ReactNode;
  align?: "start" | "end";
  /** The name of the calendar's pop-up for assistive technology. */
  label?: string;
}) {
  return (
    <Popover.Root open={open} onOpenChange={onOpenChange}>
      <Popover.Trigger asChild>{trigger}</Popover.Trigger>
      {/* In a portal, so the calendar is never a child of a tab list or a form row. */}
      <Popover.Portal>
        <Popover.Content aria-label={label} align={align} sideOffset={6} className="z-50 w-max rounded-xl border bg-white p-3 text-sm shadow-lg">
          {children}
        </Popover.Content>
      </Popover.Portal>
    </Popover.Root>
  );
}

/** The calendar with the screens' look. */
export function Calendar(props: DayPickerProps) {
  return <DayPicker {...props} className="text-sm [--rdp-accent-color:hsl(var(--primary))] [--rdp-day-height:2.25rem] [--rdp-day-width:2.25rem]" />;
}

const dayOf = (text: string) => new Date(`${text}T12:00:00`);

/** A form field for one day (YYYY-MM-DD), written in the user's locale, picked on a calendar. */
export function DateField({
  id,
  labelledBy,
  value,
  onChange,
  min,
  max,
  open,
  onOpenChange,
}: {
  id?: string;
  labelledBy: string;
  value: string;
  onChange: (day: string) => void;
  min?: string;
  max?: string;
  open: boolean;
  onOpenChange: (open: boolean) => void;
}) {
  const disabled = [...(min ? [{ before: dayOf(min) }] : []), ...(max ? [{ after: dayOf(max) }] : [])];
  return (
    <CalendarPopover
      open={open}
      onOpenChange={onOpenChange}
      trigger={
        <button
          id={id}
          type="button"
          aria-labelledby={`${labelledBy} ${id ?? ""}`.trim()}
          className="flex w-full items-center justify-between rounded-md border bg-white px-3 py-2 text-left text-sm font-normal"
        >
          <span className={value ? "" : "text-gray-600"}>{value ? formatDay(value) : "Pick a date"}</span>
          <CalendarDays className="h-4 w-4 text-gray-500" aria-hidden />
        </button>
      }
    >
      <Calendar
        mode="single"
        required={false}
        defaultMonth={value ? dayOf(value) : min ? dayOf(min) : undefined}
        selected={value ? dayOf(value) : undefined}
        disabled={disabled}
        onSelect={(day: Date | undefined) => {
          if (!day) return;
          onChange(localDate(day));
          onOpenChange(false);
        }}
      />
    </CalendarPopover>
  );
}
