import type { ReactNode } from "react";

export const LABEL_CLASS = "mb-1 block text-sm font-medium text-gray-700";

/** A field's error messages, one line each. */
export function ErrorLines({ messages }: { messages?: readonly (string | undefined)[] }) {
  return messages
    ?.filter((message) => message)
    .map((message) => (
      <p key={message} className="mt-1 text-xs text-red-600">
        {message}
      </p>
    ));
}

/** A labelled form field with its error lines under it. */
export function Field({ id, label, errors, children }: { id: string; label: string; errors?: readonly (string | undefined)[]; children: ReactNode }) {
  return (
    <div>
      <label htmlFor={id} className={LABEL_CLASS}>
        {label}
      </label>
      {children}
      <ErrorLines messages={errors} />
    </div>
  );
}
