import { OTPInput } from "input-otp";
import type { FieldAria } from "./Field";

/** Six single-character slots over one input. */
export function OtpField({ value, onChange, disabled, aria }: { value: string; onChange: (v: string) => void; disabled?: boolean; aria?: FieldAria }) {
  return (
    <OTPInput
      id="otp"
      aria-label="OTP"
      maxLength={6}
      value={value}
      onChange={onChange}
      disabled={disabled}
      {...aria}
      containerClassName="flex gap-2"
      render={({ slots }) => (
        <>
          {slots.map((slot, index) => (
            <div
              key={index}
              className={`flex h-10 w-10 items-center justify-center rounded-md border text-lg ${slot.isActive ? "ring-2 ring-[hsl(var(--ring))]" : ""}`}
            >
              {slot.char}
            </div>
          ))}
        </>
      )}
    />
  );
}
