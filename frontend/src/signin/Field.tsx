import type { ReactNode } from "react";

export const LABEL_CLASS = "mb-1 block text-sm font-medium text-gray-700";

/** How a field's input is tied to its error lines for assistive technology. */
export interface FieldAria {
  "aria-invalid"?: true;
  "aria-describedby"?: string;
}

const shown = (messages?: readonly (string | undefined)[]) => (messages ?? []).filter((message): message is string => Boolean(message));

const errorId = (id: string) => `${id}-error`;

/** The marks for the input of field `id`: invalid, and described by its errors, while it has any. */
export function fieldAria(id: string, messages?: readonly (string | undefined)[]): FieldAria {
  return shown(messages).length ? { "aria-invalid": true, "aria-describedby": errorId(id) } : {};
}

/** The error messages of field `id`, one line each, announced as they appear. */
export function ErrorLines({ id, messages }: { id: string; messages?: readonly (string | undefined)[] }) {
  const lines = shown(messages);
  if (!lines.length) return null;
  return (
    <div id={errorId(id)} role="alert">
      {lines.map((message) => (
        <p key={message} className="mt-1 text-xs text-red-600">
          {message}
        </p>
      ))}
    </div>
  );
}

/** A labelled form field with its error lines under it; the input inside carries `fieldAria(id, errors)`. */
export function Field({ id, label, errors, children }: { id: string; label: string; errors?: readonly (string | undefined)[]; children: ReactNode }) {
  return (
    <div>
      <label htmlFor={id} className={LABEL_CLASS}>
        {label}
      </label>
      {children}
      <ErrorLines id={id} messages={errors} />
    </div>
  );
}
