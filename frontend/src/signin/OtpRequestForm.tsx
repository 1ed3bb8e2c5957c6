import { Field, fieldAria } from "./Field";
import { RecoverySubmit } from "./RecoverySubmit";
import type { RecoveryFlow } from "./useRecoveryFlow";

/** Step "email": where to send the one-time code. */
export function OtpRequestForm({ flow }: { flow: RecoveryFlow }) {
  return (
    <form noValidate onSubmit={(event) => void flow.sendOtp(event)} className="space-y-4">
      <Field id="fp-email" label="Email Address" errors={flow.errors.email}>
        <input
          id="fp-email"
          type="email"
          value={flow.email}
          disabled={flow.loading}
          onChange={(e) => flow.setEmail(e.target.value)}
          {...fieldAria("fp-email", flow.errors.email)}
          className="w-full rounded-md border px-3 py-2 text-sm aria-[invalid=true]:border-red-600"
        />
      </Field>
      <RecoverySubmit loading={flow.loading}>Send OTP</RecoverySubmit>
    </form>
  );
}
