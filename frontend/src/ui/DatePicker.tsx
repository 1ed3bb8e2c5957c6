// The date pickers of the screens: a calendar in a popover for the filters,
// which closes on Escape, on a click outside and after a pick, and gives the
// focus back to its button; and a form's date field, whose calendar opens in
// the form itself.
import * as Popover from "@radix-ui/react-popover";
import { CalendarDays } from "lucide-react";
import { useCallback, useEffect, useId, useRef, type ReactNode } from "react";
import { DayPicker, type DayPickerProps } from "react-day-picker";
import "react-day-picker/style.css";
import { formatDay } from "../format/dates";
import { localDate } from "../time/zonedTime";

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

/**
 * A form field for one day (YYYY-MM-DD), written in the user's locale, picked
 * on a calendar that opens under it in the form's own flow, so it always fits
 * the dialog holding the form (which scrolls when it must), never hanging out
 * of it. Escape and a pick close it and give the focus back to the button.
 */
export function DateField({
  id,
  labelledBy,
  value,
  onChange,
  min,
  max,
  open,
  onOpenChange,
  describedBy,
}: {
  id?: string;
  labelledBy: string;
  value: string;
  onChange: (day: string) => void;
  min?: string;
  max?: string;
  open: boolean;
  onOpenChange: (open: boolean) => void;
  /** The id of the text that says what is wrong with the value: the field reads as invalid. */
  describedBy?: string;
}) {
  const calendarId = useId();
  const button = useRef<HTMLButtonElement>(null);
  const close = useCallback(() => {
    onOpenChange(false);
    button.current?.focus();
  }, [onOpenChange]);
  useEffect(() => {
    if (!open) return;
    // Ahead of the dialog's own Escape (which would close the whole form): on the window, in the capture phase.
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      event.stopPropagation();
      event.preventDefault();
      close();
    };
    window.addEventListener("keydown", onKey, { capture: true });
    return () => window.removeEventListener("keydown", onKey, { capture: true });
  }, [open, close]);
  const disabled = [...(min ? [{ before: dayOf(min) }] : []), ...(max ? [{ after: dayOf(max) }] : [])];
  return (
    <div className="flex flex-col gap-2">
      <button
        ref={button}
        id={id}
        type="button"
        aria-labelledby={`${labelledBy} ${id ?? ""}`.trim()}
        aria-describedby={describedBy}
        aria-invalid={describedBy ? true : undefined}
        aria-expanded={open}
        aria-controls={open ? calendarId : undefined}
        onClick={() => onOpenChange(!open)}
        className="flex w-full items-center justify-between rounded-md border bg-white px-3 py-2 text-left text-sm font-normal"
      >
        <span className={value ? "" : "text-gray-600"}>{value ? formatDay(value) : "Pick a date"}</span>
        <CalendarDays className="h-4 w-4 text-gray-500" aria-hidden />
      </button>
      {open && (
        <div id={calendarId} role="group" aria-label="Choose a date" className="w-max max-w-full self-start rounded-xl border bg-white p-3 text-sm font-normal shadow-sm">
          <Calendar
            mode="single"
            required={false}
            autoFocus
            defaultMonth={value ? dayOf(value) : min ? dayOf(min) : undefined}
            selected={value ? dayOf(value) : undefined}
            disabled={disabled}
            onSelect={(day: Date | undefined) => {
              if (!day) return;
              onChange(localDate(day));
              close();
            }}
          />
        </div>
      )}
    </div>
  );
}
