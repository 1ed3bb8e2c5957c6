import { ErrorLines, Field, fieldAria, LABEL_CLASS } from "./Field";
import { OtpField } from "./OtpField";
import { PasswordInput } from "./PasswordInput";
import { PasswordStrengthField } from "./PasswordStrengthField";
import { formatCountdown } from "./recovery";
import { RecoverySubmit } from "./RecoverySubmit";
import type { RecoveryFlow } from "./useRecoveryFlow";

/** Step "reset": the code, the new password and its confirmation. */
export function PasswordResetForm({ flow }: { flow: RecoveryFlow }) {
  const { countdown, errors, loading } = flow;
  return (
    <form noValidate onSubmit={(event) => void flow.reset(event)} className="space-y-4">
      <div>
        <label htmlFor="otp" className={LABEL_CLASS}>
          OTP
        </label>
        <OtpField value={flow.otp} onChange={flow.setOtp} disabled={loading} aria={fieldAria("otp", errors.otp)} />
        <ErrorLines id="otp" messages={errors.otp} />
        <div className="mt-2 flex justify-between text-sm">
          <button type="button" onClick={flow.editEmail} className="text-[hsl(var(--primary))] hover:underline">
            Edit Email
          </button>
          <button
            type="button"
            disabled={countdown > 0 || loading}
            onClick={() => void flow.sendOtp()}
            className="text-[hsl(var(--primary))] hover:underline disabled:text-gray-400 disabled:no-underline"
          >
            {countdown > 0 ? `Resend OTP in ${formatCountdown(countdown)}` : "Resend OTP"}
          </button>
        </div>
      </div>
      <PasswordStrengthField
        id="new-password"
        label="New Password"
        value={flow.newPassword}
        onChange={flow.setNewPassword}
        errors={errors.newPassword}
        disabled={loading}
      />
      <Field id="confirm-password" label="Confirm Password" errors={errors.confirmPassword}>
        <PasswordInput
          id="confirm-password"
          autoComplete="new-password"
          value={flow.confirmPassword}
          disabled={loading}
          onChange={flow.setConfirmPassword}
          subject="confirm password"
          aria={fieldAria("confirm-password", errors.confirmPassword)}
        />
      </Field>
      <RecoverySubmit loading={loading}>Reset Password</RecoverySubmit>
    </form>
  );
}
